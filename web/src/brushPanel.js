// The brush settings panel: one field per setting of `vrdl2PaintSettingsCmd`, read back with
// -q after every change (the command keeps values in range and one record per paint mode, so
// the panel shows what it kept), and the tools that act on the current layer with them: flood,
// mirror and prune.

import { resultsOf } from './session.js';
import { scriptString } from './scriptText.js';

const byId = (id) => document.getElementById(id);

// Field id, flag, kind: 'int' and 'double' fields hold numbers (selects hold ints), 'bool'
// fields are check boxes.
export const brushSettings = [
  ['paintMode', '-cpm', 'int'],
  ['brushIntensity', '-bri', 'double'],
  ['brushRadius', '-brr', 'double'],
  ['brushShape', '-brs', 'int'],
  ['brushIterations', '-brt', 'int'],
  ['brushProjection', '-bpm', 'int'],
  ['influencesLimit', '-inl', 'int'],
  ['interactiveMirror', '-inm', 'bool'],
  ['redistribute', '-rrw', 'bool'],
  ['fixedInfluences', '-fiv', 'bool'],
  ['weightsDisplay', '-wdm', 'int'],
  ['layerEffectsDisplay', '-led', 'bool'],
  ['selectedOnlyDisplay', '-ssv', 'bool'],
];

// A boolean setting as -q gives it.
const isOn = (text) => text === '1' || text === 'true';

function fieldValue(field, kind) {
  if (kind === 'bool') return field.checked ? 'true' : 'false';
  const value = Number(field.value);
  return Number.isFinite(value) ? String(kind === 'int' ? Math.trunc(value) : value) : null;
}

export class BrushPanel {
  constructor(session, log, layerTree) {
    this.session = session;
    this.log = log;
    this.layerTree = layerTree;
    for (const [id, flag, kind] of brushSettings) {
      const field = byId(id);
      field.onchange = () => this.set(flag, fieldValue(field, kind));
      // Enter applies a typed number, Escape leaves the field: the keys go back to the view.
      if (field.type === 'number') {
        field.addEventListener('keydown', (e) => {
          if (e.key === 'Enter' || e.key === 'Escape') field.blur();
        });
      }
    }
    byId('flood').onclick = () => this.flood();
    byId('mirrorLayer').onclick = () => this.mirror();
    byId('prune').onclick = () => this.prune();
  }

  // The settings as the command holds them, by field id.
  async values() {
    const run = await this.session.run(brushSettings.map(([, flag]) => `vrdl2PaintSettingsCmd -q ${flag};`).join(' '));
    const results = resultsOf(run);
    if (results.length !== brushSettings.length) return null;
    return new Map(brushSettings.map(([id], i) => [id, results[i]]));
  }

  async refresh() {
    const values = await this.values();
    if (!values) return;
    for (const [id, , kind] of brushSettings) {
      const field = byId(id);
      // A field the user is typing in keeps what they typed; its change event sets it.
      if (field === document.activeElement && kind !== 'bool') continue;
      if (kind === 'bool') field.checked = isOn(values.get(id));
      else field.value = values.get(id);
    }
  }

  // Settings change the display, so they go through the view updates.
  async set(flag, value) {
    if (value === null) {
      await this.refresh();
      return;
    }
    this.log(await this.session.update(`vrdl2PaintSettingsCmd ${flag} ${value};`, 'script'), {});
    await this.refresh();
  }

  // The current paint mode over the selection (all of the mesh without one), with the brush's
  // intensity, iterations and limits, on the current layer's paint target.
  async flood() {
    const layer = this.layerTree.currentLayer();
    const skin = this.layerTree.skin();
    if (!layer || !skin) {
      this.log({ lines: [{ kind: 'warning', text: '// Warning: flood: no current layer //' }] });
      return;
    }
    const values = await this.values();
    if (!values) return;
    const flag = (id) => isOn(values.get(id));
    const tool = {
      tool: 'floodWeights',
      target: skin,
      layer: layer.id,
      mode: Number(values.get('paintMode')),
      intensity: Number(values.get('brushIntensity')),
      iterations: Number(values.get('brushIterations')),
      influencesLimit: Number(values.get('influencesLimit')),
      mirror: flag('interactiveMirror'),
      distributeRemovedWeight: flag('redistribute'),
      fixedInfluencesPerVertex: flag('fixedInfluences'),
      influence: layer.paintTarget ?? null,
    };
    await this.layerTree.edit(`vrdl2Tools ${scriptString(JSON.stringify(tool))};`);
  }

  // Mirrors what the current layer paints: its mask, its dual-quaternion weights or (an
  // influence) its weights; the skin cluster's mirror mapping must be configured.
  async mirror() {
    const direction = byId('mirrorDirection').value;
    await this.layerTree.withCurrent((layer) => {
      const flag = { mask: '-mlm', dq: '-mld' }[layer.paintTarget] || '-mlw';
      return `vrdl2Layers -id ${layer.id} ${flag} true -md ${direction} ${this.layerTree.skin()};`;
    });
  }

  async prune() {
    const threshold = Number(byId('pruneThreshold').value);
    if (!Number.isFinite(threshold)) return;
    await this.layerTree.withCurrent((layer) => {
      const flag = layer.paintTarget === 'mask' ? '-plm' : '-pw';
      return `vrdl2Layers -e -id ${layer.id} ${flag} -pwt ${threshold} ${this.layerTree.skin()};`;
    });
  }
}
