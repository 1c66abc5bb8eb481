// The layer tree panel of one skin cluster: the tree of `vrdl2Layers -q -listLayers` (groups
// nested, the top of each stack first), the current layer's properties (name, opacity,
// enabled, paint target among the influences, mask and dual-quaternion weights, mirror
// effects), adding, removing and reordering. Drag and drop moves a layer above or below
// another (the upper or lower quarter of the row) or into it (the middle). Every edit is one
// script through the session's view updates, so the view shows its effect, and the panel reads
// the stack back after it.

import { resultOf, resultsOf } from './session.js';
import { scriptString } from './scriptText.js';
import { dropZone, moveStatements, topStatements } from './layerMoves.js';

const byId = (id) => document.getElementById(id);

// JSON answers of the layers command, or `fallback` when the answer is missing or unreadable.
function parsed(text, fallback) {
  try {
    return text === undefined || text === null ? fallback : JSON.parse(text);
  } catch (error) {
    return fallback;
  }
}

export class LayerTree {
  constructor(session, log) {
    this.session = session;
    this.log = log; // (run, options) => void
    this.layers = new Map(); // id -> layer JSON
    this.current = -1;
    this.influences = [];
    this.dragged = null;
    this.clickTimer = null;
    byId('refreshLayers').onclick = () => this.refresh();
    byId('skinCluster').onchange = () => this.refreshLayers();
    byId('addLayer').onclick = () => this.addLayer();
    byId('removeLayer').onclick = () => this.withCurrent((l) => `vrdl2Layers -rm -id ${l.id} ${this.skin()};`);
    byId('layerUp').onclick = () => this.withCurrent((l) => `vrdl2Layers -id ${l.id} -li ${l.index + 1} ${this.skin()};`);
    byId('layerDown').onclick = () => this.withCurrent((l) => (l.index > 0
      ? `vrdl2Layers -id ${l.id} -li ${l.index - 1} ${this.skin()};` : null));
    byId('layerName').onchange = () => this.withCurrent((l) => this.renameStatement(l, byId('layerName').value));
    const opacity = byId('layerOpacity');
    // Moving the slider only shows the value; releasing it commits one undoable change.
    opacity.oninput = () => { byId('layerOpacityValue').textContent = `${opacity.value}%`; };
    opacity.onchange = () => this.withCurrent((l) => `vrdl2Layers -e -id ${l.id} -o ${Number(opacity.value) / 100} ${this.skin()};`);
    byId('layerEnabled').onchange = () => this.withCurrent((l) => this.enabledStatement(l, byId('layerEnabled').checked));
    byId('paintTarget').onchange = () => this.withCurrent((l) => `vrdl2Layers -id ${l.id} -pt ${byId('paintTarget').value} ${this.skin()};`);
    for (const [id, flag] of [['effectWeights', '-mlw'], ['effectMask', '-mlm'], ['effectDq', '-mld']]) {
      byId(id).onchange = () => this.withCurrent((l) => `vrdl2Layers -id ${l.id} -cme ${flag} ${byId(id).checked} ${this.skin()};`);
    }
    const list = byId('layers');
    // A drop on the list outside every row moves the layer to the top of the stack.
    list.ondragover = (e) => e.preventDefault();
    list.ondrop = (e) => {
      e.preventDefault();
      const moved = this.layers.get(this.dragged);
      this.dragged = null;
      if (!moved) return;
      this.edit(topStatements(this.layers, moved, this.skin()));
    };
  }

  skin() {
    return byId('skinCluster').value;
  }

  currentLayer() {
    return this.layers.get(this.current) || null;
  }

  renameStatement(layer, name) {
    return name && name !== layer.name ? `vrdl2Layers -e -id ${layer.id} -n ${scriptString(name)} ${this.skin()};` : null;
  }

  enabledStatement(layer, enabled) {
    return `vrdl2Layers -e -id ${layer.id} -e ${enabled} ${this.skin()};`;
  }

  // Runs the statement `make` gives for the current layer (none: nothing to do).
  withCurrent(make) {
    const layer = this.currentLayer();
    if (!layer || !this.skin()) return Promise.resolve();
    const script = make(layer);
    return script ? this.edit(script) : this.refreshLayers();
  }

  async edit(script) {
    const run = await this.session.update(script, 'script');
    this.log(run, {});
    await this.refreshLayers();
  }

  async addLayer() {
    const skin = this.skin();
    if (!skin) return;
    // The first layer starts from the skin cluster's weights, later ones empty.
    const empty = this.layers.size > 0 ? ' -fe true' : '';
    const run = await this.session.update(`vrdl2Layers -add -n ${scriptString(`layer${this.layers.size + 1}`)}${empty} ${skin};`, 'script');
    this.log(run, {});
    // The new layer becomes the current one, to be painted next.
    const id = Number(resultOf(run));
    if (run && run.ok && Number.isInteger(id) && id > 0) await this.edit(`vrdl2Layers -cl ${id} ${skin};`);
    else await this.refreshLayers();
  }

  async refresh() {
    const run = await this.session.run('ls -type skinCluster;');
    const names = (resultOf(run) || '').split(' ').filter((n) => n.length > 0);
    const select = byId('skinCluster');
    const chosen = select.value;
    select.innerHTML = '';
    for (const name of names) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      select.appendChild(option);
    }
    if (names.includes(chosen)) select.value = chosen;
    await this.refreshLayers();
  }

  async refreshLayers() {
    const skin = this.skin();
    let values = [];
    if (skin) {
      const run = await this.session.run(`vrdl2Layers -q -listLayers ${skin}; vrdl2Layers -q -cl ${skin}; `
        + `vrdl2Layers -q -influenceInfo ${skin};`);
      values = resultsOf(run);
    }
    const list = parsed(values[0], []);
    this.layers = new Map((Array.isArray(list) ? list : []).map((l) => [l.id, l]));
    this.current = Number(values[1] ?? -1);
    const influences = parsed(values[2], []);
    this.influences = Array.isArray(influences) ? influences : [];
    this.drawTree();
    this.drawProperties();
  }

  drawTree() {
    const list = byId('layers');
    list.innerHTML = '';
    const children = new Map();
    for (const layer of this.layers.values()) {
      const parent = layer.parentId ?? 0;
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(layer);
    }
    const build = (parent, into, depth) => {
      if (depth > 128) return;
      for (const layer of (children.get(parent) || []).sort((a, b) => b.index - a.index)) {
        const item = this.row(layer);
        if (children.has(layer.id)) {
          const sub = document.createElement('ul');
          build(layer.id, sub, depth + 1);
          item.appendChild(sub);
        }
        into.appendChild(item);
      }
    };
    build(0, list, 0);
  }

  // One layer's row: its enabled box, its name and opacity; click makes it current,
  // double-click renames it, and it drags.
  row(layer) {
    const skin = this.skin();
    const item = document.createElement('li');
    item.dataset.layerId = layer.id;
    if (layer.id === this.current) item.classList.add('current');
    const enabled = document.createElement('input');
    enabled.type = 'checkbox';
    enabled.checked = layer.enabled;
    enabled.title = 'enabled';
    enabled.onchange = () => this.edit(this.enabledStatement(layer, enabled.checked));
    item.appendChild(enabled);
    const label = document.createElement('span');
    label.className = layer.enabled ? 'name' : 'name off';
    label.textContent = `${layer.name}  ${Math.round(layer.opacity * 100)}%`;
    label.draggable = true;
    // A click waits for a possible second one: making the layer current redraws the tree,
    // which would drop the rename field of a double-click.
    label.onclick = () => {
      if (layer.id === this.current) return;
      clearTimeout(this.clickTimer);
      this.clickTimer = setTimeout(() => this.edit(`vrdl2Layers -cl ${layer.id} ${skin};`), 250);
    };
    label.ondblclick = () => {
      clearTimeout(this.clickTimer);
      this.renameInPlace(layer, label);
    };
    label.ondragstart = (e) => {
      this.dragged = layer.id;
      e.dataTransfer.setData('text/plain', String(layer.id));
      e.dataTransfer.effectAllowed = 'move';
    };
    const clearMarks = () => item.classList.remove('drop-above', 'drop-below', 'drop-into');
    label.ondragover = (e) => {
      e.preventDefault();
      e.stopPropagation();
      clearMarks();
      item.classList.add(`drop-${dropZone(e.offsetY, label.offsetHeight)}`);
    };
    label.ondragleave = clearMarks;
    label.ondrop = (e) => {
      e.preventDefault();
      e.stopPropagation();
      clearMarks();
      const moved = this.layers.get(this.dragged ?? Number(e.dataTransfer.getData('text/plain')));
      this.dragged = null;
      if (!moved) return;
      const script = moveStatements(this.layers, moved, layer, dropZone(e.offsetY, label.offsetHeight), skin);
      if (script) this.edit(script);
    };
    item.appendChild(label);
    return item;
  }

  renameInPlace(layer, label) {
    const field = document.createElement('input');
    field.type = 'text';
    field.className = 'rename';
    field.value = layer.name;
    let done = false;
    const finish = (commit) => {
      if (done) return;
      done = true;
      const script = commit ? this.renameStatement(layer, field.value) : null;
      if (script) this.edit(script);
      else this.drawTree();
    };
    field.onkeydown = (e) => {
      if (e.key === 'Enter') finish(true);
      if (e.key === 'Escape') finish(false);
    };
    field.onblur = () => finish(true);
    label.replaceWith(field);
    field.focus();
    field.select();
  }

  drawProperties() {
    const layer = this.currentLayer();
    const box = byId('layerProperties');
    box.hidden = !layer;
    if (!layer) return;
    byId('layerName').value = layer.name;
    byId('layerOpacity').value = String(Math.round(layer.opacity * 100));
    byId('layerOpacityValue').textContent = `${Math.round(layer.opacity * 100)}%`;
    byId('layerEnabled').checked = layer.enabled;
    const target = byId('paintTarget');
    target.innerHTML = '';
    const add = (value, text) => {
      const option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      target.appendChild(option);
    };
    for (const influence of this.influences) {
      add(String(influence.index), String(influence.path).split('|').pop());
    }
    add('mask', 'mask');
    add('dq', 'dual-quaternion weights');
    if (layer.paintTarget !== null && layer.paintTarget !== undefined) target.value = String(layer.paintTarget);
    else target.selectedIndex = -1;
    const effects = layer.effects || {};
    byId('effectWeights').checked = !!effects.mirrorWeights;
    byId('effectMask').checked = !!effects.mirrorMask;
    byId('effectDq').checked = !!effects.mirrorDq;
  }
}
