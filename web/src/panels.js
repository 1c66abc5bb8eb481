// The side panels: the scene (open, save, import and export of files on the server's machine,
// undo and redo, the paint tool), the layer tree (layerTree.js), the brush (brushPanel.js) and
// a script box. Everything goes through the session as scripts; after each command that can
// change the layer stack the panels read it back.

import { resultOf } from './session.js';
import { scriptString } from './scriptText.js';
import { LayerTree } from './layerTree.js';
import { BrushPanel } from './brushPanel.js';

const byId = (id) => document.getElementById(id);

export class Panels {
  constructor(session, log) {
    this.session = session;
    this.log = log; // (run, options) => void
    this.paintContext = null;
    this.layerTree = new LayerTree(session, log);
    this.brush = new BrushPanel(session, log, this.layerTree);
    const path = () => byId('scenePath').value.trim();
    byId('openScene').onclick = () => path() && this.sceneCommand(`file -open -force ${scriptString(path())};`);
    byId('saveScene').onclick = () => {
      const rename = path() ? `file -rename ${scriptString(path())}; ` : '';
      this.sceneCommand(`${rename}file -save;`);
    };
    byId('importFile').onclick = () => path() && this.sceneCommand(`file -import ${scriptString(path())};`);
    byId('exportFile').onclick = () => {
      if (!path()) return;
      const options = byId('exportOptions').value.trim();
      const selected = byId('exportSelected').checked ? ' -es' : '';
      this.sceneCommand(`file -export${selected} ${scriptString(path())}${options ? ` -options ${scriptString(options)}` : ''};`);
    };
    byId('undo').onclick = () => this.sceneCommand('undo;');
    byId('redo').onclick = () => this.sceneCommand('redo;');
    byId('paintTool').onclick = () => this.startPaintTool();
    byId('runScript').onclick = () => this.runScript();
  }

  // The keyboard's actions (viewInput.js).
  get actions() {
    return {
      undo: () => this.sceneCommand('undo;', { quiet: true }),
      redo: () => this.sceneCommand('redo;', { quiet: true }),
      flood: () => this.brush.flood(),
      // No drag for the intensity: the key puts the cursor in its field, typed values apply
      // on Enter, and Escape or a click on the view goes back to painting.
      intensity: () => {
        const field = byId('brushIntensity');
        field.focus();
        field.select();
      },
    };
  }

  async sceneCommand(script, { quiet = false } = {}) {
    const run = await this.session.update(script, 'script');
    this.log(run, { all: !quiet });
    await this.refresh();
  }

  async runScript() {
    const text = byId('script').value;
    if (!text.trim()) return;
    await this.sceneCommand(text);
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
    await this.layerTree.refresh();
    await this.brush.refresh();
  }
}
