// The workspace page: the view (three.js) with its overlay, the session link, the input and
// the panels. window.workspace exposes the state to the end-to-end test.

import { Session } from './session.js';
import { ViewModel } from './viewModel.js';
import { ViewRenderer } from './viewRenderer.js';
import { drawOverlay } from './overlay.js';
import { ViewInput } from './viewInput.js';
import { Panels } from './panels.js';

const viewCanvas = document.getElementById('view');
const overlayCanvas = document.getElementById('overlay');
const logBox = document.getElementById('log');

// Errors and warnings always; results and printed lines of the user's own scripts too.
function log(run, { all = false } = {}) {
  if (!run) return;
  for (const line of run.lines) {
    if (!all && line.kind !== 'error' && line.kind !== 'warning') continue;
    const entry = document.createElement('div');
    entry.className = line.kind;
    entry.textContent = line.text;
    logBox.appendChild(entry);
  }
  logBox.scrollTop = logBox.scrollHeight;
}

function logError(message) {
  log({ lines: [{ kind: 'error', text: `// Error: ${message} //` }] });
}

const model = new ViewModel();
const renderer = new ViewRenderer(viewCanvas);
const updates = { count: 0, lastBytes: 0 };

const session = new Session((update) => {
  model.apply(update);
  renderer.sync(model);
  renderer.render();
  drawOverlay(overlayCanvas, model);
  updates.count += 1;
  updates.lastBytes = update.bytes;
  if (update.json.run && update.kind !== 'script') log(update.json.run);
}, logError);

const panels = new Panels(session, log);
const input = new ViewInput(viewCanvas, session, model, panels.actions);

// A request the server has not answered for a moment shows the busy mark; the page keeps
// taking input meanwhile (requests are asynchronous, view events queue up).
const busyMark = document.getElementById('busy');
let busyTimer = null;
session.onBusy = (waiting) => {
  if (waiting > 0 && busyTimer === null && busyMark.hidden) {
    busyTimer = setTimeout(() => {
      busyTimer = null;
      if (session.busy > 0) {
        busyMark.hidden = false;
        document.body.classList.add('busy');
      }
    }, 250);
  } else if (waiting === 0) {
    clearTimeout(busyTimer);
    busyTimer = null;
    busyMark.hidden = true;
    document.body.classList.remove('busy');
  }
};

// The host's view is as large as the canvas, so window coordinates are the canvas's pixels.
async function fitView() {
  const rect = viewCanvas.getBoundingClientRect();
  const width = Math.max(1, Math.min(4096, Math.round(rect.width)));
  const height = Math.max(1, Math.min(4096, Math.round(rect.height)));
  renderer.setSize(width, height);
  overlayCanvas.width = width;
  overlayCanvas.height = height;
  await session.update(`viewCamera -size ${width} ${height};`, 'camera');
}

window.addEventListener('resize', () => fitView());

window.workspace = {
  ready: false,
  model,
  session,
  panels,
  updates,
  input,
  readPixel: (x, y) => renderer.readPixel(x, y),
  run: (script) => session.run(script),
  update: async (script) => {
    const result = await session.update(script, 'script');
    await panels.refresh();
    return result;
  },
  log: () => Array.from(logBox.children).map((e) => ({ kind: e.className, text: e.textContent })),
};

(async () => {
  await fitView();
  await panels.refresh();
  window.workspace.ready = true;
})();
