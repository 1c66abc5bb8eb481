// The side panels: scene open and save, undo and redo, the paint tool, the layer tree of a
// skin cluster (vrdl2Layers -q -listLayers), the brush settings of the current paint mode
// (vrdl2PaintSettingsCmd) and a script box. Everything goes through the session as scripts.

import { resultOf } from './session.js';

const byId = (id) => document.getElementById(id);

function scriptString(text) {
  return `"${text.replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
}

export class Panels {
  constructor(session, log) {
    this.session = session;
    this.log = log; // (run, options) => void
    this.paintContext = null;
    byId('openScene').onclick = () => this.sceneCommand(`file -open -force ${scriptString(byId('scenePath').value)};`);
    byId('saveScene').onclick = () => {
      const path = byId('scenePath').value;
      const rename = path ? `file -rename ${scriptString(path)}; ` : '';
      this.sceneCommand(`${rename}file -save;`);
    };
    byId('undo').onclick = () => this.sceneCommand('undo;');
    byId('redo').onclick = () => this.sceneCommand('redo;');
    byId('paintTool').onclick = () => this.startPaintTool();
    byId('refreshLayers').onclick = () => this.refresh();
    byId('skinCluster').onchange = () => this.refreshLayers();
    byId('addLayer').onclick = () => this.addLayer();
    byId('paintMode').onchange = () => this.setBrush(`-cpm ${byId('paintMode').value}`, true);
    byId('brushRadius').onchange = () => this.setBrush(`-brr ${Number(byId('brushRadius').value)}`);
    byId('brushIntensity').onchange = () => this.setBrush(`-bri ${Number(byId('brushIntensity').value)}`);
    byId('runScript').onclick = () => this.runScript();
  }

  async sceneCommand(script) {
    const run = await this.session.update(script, 'script');
    this.log(run, { all: true });
    await this.refresh();
  }

  async runScript() {
    const text = byId('script').value;
    if (!text.trim()) return;
    const run = await this.session.update(text, 'script');
    this.log(run, { all: true });
    await this.refresh();
  }

  async startPaintTool() {
    if (!this.paintContext) {
      const made = await this.session.run('vrdl2PaintContext;');
      this.log(made, {});
      this.paintContext = resultOf(made);
      if (!this.paintContext) return;
    }
    this.log(await this.session.update(`setToolTo ${this.paintContext};`, 'script'), {});
  }

  async refresh() {
    await this.refreshSkinClusters();
    await this.refreshLayers();
    await this.refreshBrush();
  }

  async refreshSkinClusters() {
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
  }

  async refreshLayers() {
    const list = byId('layers');
    list.innerHTML = '';
    const skin = byId('skinCluster').value;
    if (!skin) return;
    const run = await this.session.run(`vrdl2Layers -q -listLayers ${skin}; vrdl2Layers -q -cl ${skin};`);
    const results = run.lines.filter((l) => l.text.startsWith('// Result: '))
      .map((l) => l.text.slice(11, -3));
    let layers = [];
    try {
      layers = JSON.parse(results[0] || '[]');
    } catch (error) {
      layers = [];
    }
    const current = Number(results[1]);
    const children = new Map();
    for (const layer of layers) {
      const parent = layer.parentId ?? 0;
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(layer);
    }
    const build = (parent, into, depth) => {
      if (depth > 128) return;
      for (const layer of (children.get(parent) || []).sort((a, b) => b.index - a.index)) {
        const item = document.createElement('li');
        if (layer.id === current) item.className = 'current';
        const label = document.createElement('span');
        label.textContent = `${layer.name}${layer.enabled ? '' : ' (off)'}  ${Math.round(layer.opacity * 100)}%`;
        label.onclick = async () => {
          this.log(await this.session.run(`vrdl2Layers -cl ${layer.id} ${skin};`), {});
          this.refreshLayers();
        };
        item.appendChild(label);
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

  async addLayer() {
    const skin = byId('skinCluster').value;
    if (!skin) return;
    const run = await this.session.update(`vrdl2Layers -add -n layer ${skin};`, 'script');
    this.log(run, { all: true });
    this.refreshLayers();
  }

  async refreshBrush() {
    const run = await this.session.run('vrdl2PaintSettingsCmd -q -cpm; vrdl2PaintSettingsCmd -q -brr; vrdl2PaintSettingsCmd -q -bri;');
    const values = run.lines.filter((l) => l.text.startsWith('// Result: ')).map((l) => l.text.slice(11, -3));
    if (values.length === 3) {
      byId('paintMode').value = values[0];
      byId('brushRadius').value = values[1];
      byId('brushIntensity').value = values[2];
    }
  }

  async setBrush(flags, reload = false) {
    this.log(await this.session.run(`vrdl2PaintSettingsCmd ${flags};`), {});
    if (reload) this.refreshBrush();
  }
}
