// End-to-end test of the browser workspace: starts `vrdl2host -serve` on a small skinned
// plane, checks that requests without the token or from another origin are refused, opens
// the page in Chromium (driven by playwright-core), checks that the display shape is drawn in
// the weight colours the server sent, paints a stroke with the mouse and checks that it
// changes the layer's and the skin's weights exactly as the viewEvents the page posted for it
// do when sent again as a script (and that undo takes either back), then works the panels: a layer added, its opacity, name and place changed,
// undo and redo from the keyboard, the brush settings, and the scene saved and opened again. All traffic stays on 127.0.0.1; every wait is bounded.
//
//   node workspace.e2e.mjs SHELL WORKDIR
//
// Exit status 0 when every check passed, 1 when one failed, 77 when the test cannot run here
// (no Chromium, or no playwright-core): CTest shows it as skipped, with the reason.

import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, rmSync } from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const [shell, workDir] = process.argv.slice(2);
const kSkip = 77;
let failures = 0;
let passes = 0;

function check(ok, what) {
  if (ok) {
    passes += 1;
    console.log(`ok: ${what}`);
  } else {
    failures += 1;
    console.log(`FAILED: ${what}`);
  }
}

function skip(reason) {
  console.log(`SKIPPED: the browser test cannot run: ${reason}`);
  process.exit(kSkip);
}

const chromiumPath = process.env.VRDL2_CHROMIUM || '/usr/bin/chromium';
if (!existsSync(chromiumPath)) skip(`no Chromium at ${chromiumPath} (scripts/setup installs it)`);
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch (error) {
  skip(`playwright-core is not installed (scripts/setup runs npm ci in web/): ${error.message}`);
}

// The scene: an 8 x 8 plane, 2 units per quad... (x = -8..8, z = 8..-8), one joint at each
// side, a layer stack with one layer painting influence 0.
mkdirSync(workDir, { recursive: true });
const scene = path.join(workDir, 'sheet.ma');
const made = spawnSync(shell, ['-e', '-c', [
  'polyPlane -w 16 -h 16 -sx 8 -sy 8 -n sheet;',
  'select -cl; joint -p -6 0 0 -n left; select -cl; joint -p 6 0 0 -n right;',
  'skinCluster -tsb -mi 2 -n sheetSkin left right sheet;',
  'vrdl2Layers -layerDataAttach sheetSkin; vrdl2Layers -add -n base sheetSkin;',
  `file -rename "${scene}"; file -save;`,
].join(' ')], { encoding: 'utf8', timeout: 30000 });
check(made.status === 0, `the scene is built and saved (${made.stdout.trim().split('\n').pop()})`);

// Starts the server and waits for its one line.
const server = spawn(shell, ['-serve', scene], { stdio: ['ignore', 'pipe', 'inherit'] });
const serverExit = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
const url = await new Promise((resolve) => {
  let text = '';
  const timer = setTimeout(() => resolve(null), 20000);
  server.stdout.on('data', (chunk) => {
    text += chunk;
    process.stdout.write(chunk);
    const match = /\/\/ Serving: (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{32,})) \/\//.exec(text);
    if (match) {
      clearTimeout(timer);
      resolve(match[1]);
    }
  });
});
if (!url) {
  check(false, 'the server prints its address');
  server.kill('SIGKILL');
  process.exit(1);
}
const { port, searchParams } = new URL(url);
const token = searchParams.get('token');

function request(pathName, headers = {}, method = 'GET', body = '') {
  return new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port, path: pathName, method, headers, timeout: 10000 },
      (res) => {
        let data = '';
        res.on('data', (c) => { data += c; });
        res.on('end', () => resolve({ status: res.statusCode, body: data }));
      });
    req.on('error', (error) => resolve({ status: 0, body: String(error) }));
    req.on('timeout', () => req.destroy(new Error('timed out')));
    req.end(body);
  });
}

check((await request('/api/redraw')).status === 403, 'a request without the token is refused (403)');
check((await request(`/api/redraw?token=${'0'.repeat(64)}`)).status === 403, 'a wrong token is refused (403)');
const foreign = await request(`/api/run?token=${token}`, { Origin: 'http://evil.example' }, 'POST',
  'createNode transform -n planted;');
check(foreign.status === 403, 'a request from another origin is refused (403)');
const rebound = await request(`/api/redraw?token=${token}`, { Host: `evil.example:${port}` });
check(rebound.status === 403, 'a request naming another host is refused (403)');
const planted = await request(`/api/run?token=${token}`, {}, 'POST', 'objExists planted;');
check(planted.status === 200 && planted.body.includes('// Result: 0 //'), 'the refused request ran nothing');

const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
  timeout: 30000,
});
const failed = async (what, error) => {
  check(false, `${what}: ${error}`);
};
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  page.setDefaultTimeout(20000);
  page.on('pageerror', (error) => check(false, `no script error in the page: ${error.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.workspace && window.workspace.ready);
  check(true, 'the page loads and reaches the session');

  const idle = () => page.waitForFunction(() => !window.workspace.session.inFlight
    && window.workspace.session.pending.length === 0);
  const run = (script) => page.evaluate((s) => window.workspace.update(s), script);
  // Runs a script through /api/run from here, as a script of the user's would.
  const runApi = async (script) => {
    const answer = await request('/api/run', { 'X-Vrdl2-Token': token, 'Content-Type': 'text/plain' },
      'POST', script);
    try {
      return answer.status === 200 ? JSON.parse(answer.body) : null;
    } catch {
      return null;
    }
  };
  const results = (answer) => (answer ? answer.lines : [])
    .filter((l) => l.text.startsWith('// Result: ')).map((l) => l.text.slice(11, -3));
  // Every skin weight, vertex by vertex (two influences each), as the shell prints them.
  const skinWeights = async () => results(await runApi(Array.from({ length: 81 },
    (_, v) => `skinPercent -q -v sheetSkin sheet.vtx[${v}];`).join(' '))).join(' ').split(' ').map(Number);
  const weights = async () => {
    const result = await page.evaluate(() => window.workspace.run('vrdl2Layers -q -id 1 -pt 0 -w sheetSkin;'));
    const line = result.lines.find((l) => l.text.startsWith('// Result: '));
    return line ? line.text.slice(11, -3).split(' ').map(Number) : [];
  };

  // Looking straight down: ground point (X, 0, Z) is at window (W/2 + k X, H/2 - k Z).
  await run('viewCamera -eye 0 20 0 -center 0 0 0 -up 0 0 -1 -fov 60;'
    + ' vrdl2Layers -cl 1 sheetSkin; vrdl2Layers -pt 0 sheetSkin;'
    + ' vrdl2PaintContext pctx; setToolTo pctx; select -r sheet;'
    + ' vrdl2PaintSettingsCmd -cpm 1 -brr 2.5 -bri 0.3 -brs 1;');
  await idle();
  const state = await page.evaluate(() => {
    const { model } = window.workspace;
    const shape = [...model.objects.values()].find((o) => !o.isMesh && o.colors);
    const rect = document.getElementById('view').getBoundingClientRect();
    return {
      camera: model.camera,
      colors: shape ? Array.from(shape.colors) : null,
      positions: shape ? Array.from(shape.positions) : null,
      rect: { left: rect.left, top: rect.top, width: rect.width, height: rect.height },
    };
  });
  check(state.colors !== null, 'the paint tool draws the display shape with per-vertex colours');
  const cam = state.camera;
  const k = cam.height / 2 / (20 * Math.tan(Math.PI / 6));
  const toWindow = (X, Z) => [Math.round(cam.width / 2 + k * X), Math.round(cam.height / 2 - k * Z)];
  const vertex = (i, j) => j * 9 + i; // x = -8 + 2 i, z = 8 - 2 j

  // Near the centre of quad (i, j) the colour is close to the mean of the corners on its
  // diagonal (vertices (i, j) and (i + 1, j + 1)); sampled just off it.
  const expectedAt = (i, j) => {
    const a = vertex(i, j);
    const b = vertex(i + 1, j + 1);
    return [0, 1, 2].map((c) => (state.colors[4 * a + c] + state.colors[4 * b + c]) / 2);
  };
  const sampleQuad = async (i, j) => {
    const X = -8 + 2 * i + 1.15;
    const Z = 8 - 2 * j - 0.85;
    const [x, y] = toWindow(X, Z);
    return page.evaluate(([px, py]) => window.workspace.readPixel(px, py), [x, y]);
  };
  if (state.colors) {
    let worst = 0;
    const seen = new Set();
    for (const [i, j] of [[0, 3], [2, 3], [4, 4], [6, 2], [7, 5]]) {
      const pixel = await sampleQuad(i, j);
      const expected = expectedAt(i, j);
      seen.add(pixel.slice(0, 3).join(','));
      for (let c = 0; c < 3; ++c) worst = Math.max(worst, Math.abs(pixel[c] - expected[c]));
    }
    check(worst <= 16, `the mesh is drawn in the weight colours the server sent (largest difference ${worst}/255)`);
    check(seen.size >= 3, `the colours vary over the mesh (${seen.size} different colours sampled)`);
  }

  // The stroke the page sent, sent again: the viewEvents it posted during the mouse stroke,
  // request by request through /api/run, change the layer's and the skin's weights exactly as
  // the mouse did, and undo takes them back to the start. The brush is soft and below full
  // intensity, so that the weights depend on every dab's place (a solid brush at 1 paints
  // the same 1 one pixel off). Redo leaves the stroke painted for the rest of the test.
  const eventAt = (line) => line.replace(';', '').split(' ').slice(2, 4).map(Number);
  const samePoint = (a, b) => a[0] === b[0] && a[1] === b[1];
  const largestDifference = (a, b) => (a.length === b.length && a.length > 0
    ? a.reduce((m, v, i) => Math.max(m, Math.abs(v - b[i])), 0) : Infinity);
  const layerWeights = async () => results(await runApi('vrdl2Layers -q -id 1 -pt 0 -w sheetSkin;'))
    .join(' ').split(' ').map(Number);
  const checkReplay = async (posted, path, start, layerMouse) => {
    const mouse = { layer: layerMouse, skin: await skinWeights() };
    const requests = posted.map((body) => body.split('\n').filter((line) => line.length > 0));
    const events = requests.flat();
    check(events.length > 0 && events.every((l) => /^viewEvent -(move|press|drag|release) -?\d+ -?\d+( -button left)?;$/.test(l)),
      `the page posted only viewEvents during the stroke (${events.length} in ${posted.length} requests)`);
    // The press and release where the mouse went down and up, the drags on its way in order
    // (the page may send fewer moves than the mouse made, never others).
    const stroke = events.filter((l) => !l.startsWith('viewEvent -move '));
    let next = 1;
    const onPath = (l) => {
      while (next < path.length && !samePoint(path[next], eventAt(l))) next += 1;
      return next++ < path.length;
    };
    check(stroke.length >= 2 && stroke[0].startsWith('viewEvent -press ') && samePoint(eventAt(stroke[0]), path[0])
      && stroke.at(-1).startsWith('viewEvent -release ') && samePoint(eventAt(stroke.at(-1)), path.at(-1))
      && stroke.slice(1, -1).every((l) => l.startsWith('viewEvent -drag ') && onPath(l)),
    `the page sent the stroke in window coordinates (${stroke[0]} ... ${stroke.at(-1)}, ${stroke.length - 2} drags)`);
    const same = async (expected) => {
      const now = { layer: await layerWeights(), skin: await skinWeights() };
      return Math.max(largestDifference(now.layer, expected.layer), largestDifference(now.skin, expected.skin));
    };
    const skinChanged = mouse.skin.filter((w, i) => Math.abs(w - start.skin[i]) > 1e-6).length;
    check(start.skin.length === 162 && skinChanged > 0, `the mouse stroke changed the skin weights (${skinChanged} of 162)`);
    await runApi('undo;');
    const undoneMouse = await same(start);
    check(undoneMouse <= 1e-7, `undo takes the mouse stroke back (largest difference ${undoneMouse})`);
    let ran = true;
    for (const script of requests) ran = (await runApi(script.join('\n')))?.ok === true && ran;
    check(ran, 'the recorded viewEvents run through /api/run');
    const replayed = await same(mouse);
    check(replayed <= 1e-7, `the viewEvents change the layer's and the skin's weights as the mouse did (largest difference ${replayed})`);
    const replayName = results(await runApi('undoInfo -q -undoName;'));
    check(replayName.includes('Vardel paint'), `the replayed stroke is one undoable step (${replayName})`);
    await runApi('undo;');
    const undoneReplay = await same(start);
    check(undoneReplay <= 1e-7, `undo takes the replayed stroke back to the start (largest difference ${undoneReplay})`);
    await runApi('redo;');
    check(await same(mouse) <= 1e-7, 'redo paints the stroke again');
  };

  // A stroke with the mouse across the middle of the plane; what the page posts meanwhile is
  // recorded, to be sent again as a script.
  const before = await weights();
  const skinBefore = await skinWeights();
  const pixelBefore = await sampleQuad(3, 3);
  const client = ([x, y]) => [state.rect.left + x, state.rect.top + state.rect.height - y];
  const steps = 12;
  const strokePath = Array.from({ length: steps + 1 }, (_, s) => toWindow(-4 + (8 * s) / steps, 1));
  const start = client(strokePath[0]);
  const posted = [];
  const recordPost = (req) => {
    if (req.method() === 'POST' && new URL(req.url()).pathname === '/api/update') posted.push(req.postData() || '');
  };
  page.on('request', recordPost);
  await page.mouse.move(...start);
  await page.mouse.down();
  for (const point of strokePath.slice(1)) await page.mouse.move(...client(point));
  await page.mouse.up();
  await idle();
  page.off('request', recordPost);
  const dragBytes = await page.evaluate(() => window.workspace.updates.lastBytes);
  const after = await weights();
  const changed = after.filter((w, i) => Math.abs(w - before[i]) > 1e-6).length;
  check(before.length === 81 && after.length === 81, 'the layer has a weight per vertex');
  check(changed > 0, `the stroke changed the layer's weights (${changed} of 81 vertices)`);
  const undoName = await page.evaluate(() => window.workspace.run('undoInfo -q -undoName;'));
  check(undoName.lines.some((l) => l.text === '// Result: Vardel paint //'), 'the stroke is one undoable step');
  const pixelAfter = await sampleQuad(3, 3);
  check(pixelAfter.slice(0, 3).join() !== pixelBefore.slice(0, 3).join(),
    `the painted part is drawn in its new colours (${pixelBefore.slice(0, 3)} -> ${pixelAfter.slice(0, 3)})`);
  console.log(`figure: the last update of the stroke was ${dragBytes} bytes (81 vertices)`);
  await checkReplay(posted, strokePath, { layer: before, skin: skinBefore }, after);
  // The rest works with a solid brush at full intensity.
  await run('vrdl2PaintSettingsCmd -bri 1 -brs 0;');
  await idle();
  // Alt-drag orbits the camera about its centre, the wheel zooms towards it.
  const cameraNow = () => page.evaluate(() => window.workspace.model.camera);
  const distance = (c) => Math.hypot(c.eye[0] - c.center[0], c.eye[1] - c.center[1], c.eye[2] - c.center[2]);
  const beforeOrbit = await cameraNow();
  await page.keyboard.down('Alt');
  await page.mouse.move(...client([200, 200]));
  await page.mouse.down();
  await page.mouse.move(...client([260, 230]), { steps: 5 });
  await page.mouse.up();
  await page.keyboard.up('Alt');
  await idle();
  const afterOrbit = await cameraNow();
  const moved = Math.hypot(...afterOrbit.eye.map((v, i) => v - beforeOrbit.eye[i]));
  check(moved > 1 && Math.abs(distance(afterOrbit) - distance(beforeOrbit)) < 1e-3
    && afterOrbit.center.every((v, i) => Math.abs(v - beforeOrbit.center[i]) < 1e-6),
  `Alt-drag orbits the camera about its centre (the eye moved ${moved.toFixed(2)})`);
  const undoAfterOrbit = await page.evaluate(() => window.workspace.run('undoInfo -q -undoName;'));
  check(undoAfterOrbit.lines.some((l) => l.text === '// Result: Vardel paint //'),
    'moving the camera does not enter the undo queue');
  await page.mouse.move(...client([300, 300]));
  await page.mouse.wheel(0, -300);
  await idle();
  const afterWheel = await cameraNow();
  check(distance(afterWheel) < distance(afterOrbit) - 1e-3,
    `the wheel zooms in (distance ${distance(afterOrbit).toFixed(2)} -> ${distance(afterWheel).toFixed(2)})`);
  // The H key runs the paint tool's help hotkey: the help texts of the overlay change.
  const texts = () => page.evaluate(() => window.workspace.model.redraw.drawables
    .filter((d) => d.kind === 'text2d').length);
  const textsBefore = await texts();
  await page.mouse.move(...client([320, 300]));
  await page.keyboard.press('h');
  await idle();
  await page.mouse.move(...client([321, 300]));
  await idle();
  const textsAfter = await texts();
  check(textsAfter !== textsBefore, `the H key toggles the paint tool's help (${textsBefore} -> ${textsAfter} texts)`);
  const errors = (await page.evaluate(() => window.workspace.log())).filter((l) => l.kind === 'error');
  check(errors.length === 0, `no errors in the page's log${errors.length ? `: ${errors[0].text}` : ''}`);

  // The panels: saving under a new name through the Save button, and a failing script from
  // the script box shows its error in the log.
  const saved = path.join(workDir, 'saved.ma');
  rmSync(saved, { force: true });
  await page.fill('#scenePath', saved);
  await page.click('#saveScene');
  await page.waitForFunction(() => window.workspace.log().some((l) => l.text.includes('saved.ma')));
  check(existsSync(saved), 'the Save button saves the scene under the given path');
  await page.fill('#script', 'noSuchCommand;');
  await page.click('#runScript');
  await page.waitForFunction(() => window.workspace.log().some((l) => l.kind === 'error'));
  const shown = (await page.evaluate(() => window.workspace.log())).find((l) => l.kind === 'error');
  check(shown && shown.text.includes('noSuchCommand'), `a failing script's error is shown (${shown && shown.text})`);

  // The layer panel. Layers as the server lists them, in stack order per parent.
  const stack = async () => {
    const result = await page.evaluate(() => window.workspace.run('vrdl2Layers -q -listLayers sheetSkin;'));
    const line = result.lines.find((l) => l.text.startsWith('// Result: '));
    return line ? JSON.parse(line.text.slice(11, -3)) : [];
  };
  const rows = () => page.evaluate(() => Array.from(document.querySelectorAll('#layers li'))
    .map((li) => ({ id: Number(li.dataset.layerId), text: li.querySelector('span').textContent,
      current: li.classList.contains('current') })));
  const skinWeight = async (vertexIndex) => {
    const result = await page.evaluate((v) => window.workspace.run(`skinPercent -q -v sheetSkin sheet.vtx[${v}];`), vertexIndex);
    const line = result.lines.find((l) => l.text.startsWith('// Result: '));
    return line ? Number(line.text.slice(11, -3).split(' ')[0]) : NaN;
  };
  const waitRows = (test) => page.waitForFunction(test);
  // The view's keys only act outside the fields.
  const blur = () => page.evaluate(() => document.activeElement && document.activeElement.blur());

  check((await rows()).length === 1, 'the layer tree lists the one layer of the scene');
  await page.click('#addLayer');
  await waitRows(() => document.querySelectorAll('#layers li').length === 2
    && document.querySelector('#layers li.current')?.dataset.layerId === '2');
  const added = (await stack()).find((l) => l.id === 2);
  check(added && added.parentId === null && added.index === 1, 'Add puts a new layer on top and makes it current');
  // The new layer holds influence 0 at 1 everywhere: at full opacity it decides the skin's weights.
  await run(`vrdl2Layers -e -id 2 -pt 0 -w "${new Array(81).fill(1).join(',')}" sheetSkin;`);
  await idle();
  const corner = vertex(8, 8); // far from the left joint: little of its weight in the base layer
  const baseWeight = after[corner];
  const fullWeight = await skinWeight(corner);
  check(Math.abs(fullWeight - 1) < 1e-4, `at full opacity the new layer's weights are the skin's (${fullWeight})`);
  await page.fill('#layerOpacity', '25');
  await waitRows(() => document.querySelector('#layers li.current span')?.textContent.endsWith('25%'));
  const quarterWeight = await skinWeight(corner);
  const expected = 0.25 * 1 + 0.75 * baseWeight;
  check(Math.abs(quarterWeight - expected) < 1e-3,
    `opacity 25% from the slider mixes the layer in by a quarter (${quarterWeight.toFixed(4)}, expected ${expected.toFixed(4)})`);
  const opacityUndo = await page.evaluate(() => window.workspace.run('undoInfo -q -undoName;'));
  check(opacityUndo.lines.some((l) => l.text.includes('-o 0.25')), 'the slider commits the typed value as one undoable change');
  // Dragging the slider's thumb over many values commits only where it is released: one undo
  // goes back to 25%.
  const slider = await (await page.$('#layerOpacity')).boundingBox();
  const sliderY = slider.y + slider.height / 2;
  await page.mouse.move(slider.x + slider.width * 0.25, sliderY);
  await page.mouse.down();
  for (let s = 1; s <= 10; ++s) await page.mouse.move(slider.x + slider.width * (0.25 + 0.05 * s), sliderY);
  await page.mouse.up();
  await waitRows(() => !document.querySelector('#layers li.current span')?.textContent.endsWith(' 25%'));
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  const dragged = (await stack()).find((l) => l.id === 2).opacity;
  await run('undo;');
  const undone = (await stack()).find((l) => l.id === 2).opacity;
  check(dragged > 0.6 && Math.abs(undone - 0.25) < 1e-6,
    `a drag of the slider is one undoable change (${dragged} -> undo -> ${undone})`);

  // Rename in place: double-click, type, Enter.
  await page.dblclick('#layers li[data-layer-id="2"] > span');
  await page.fill('#layers input.rename', 'fix "elbow"');
  await page.press('#layers input.rename', 'Enter');
  await waitRows(() => document.querySelector('#layers li[data-layer-id="2"] > span')?.textContent.startsWith('fix "elbow"'));
  check((await stack()).find((l) => l.id === 2)?.name === 'fix "elbow"', 'a double-click renames the layer (quotes kept)');

  // Reorder by drag and drop: the new layer onto the lower quarter of the base layer's row.
  const baseRow = await page.$('#layers li[data-layer-id="1"] > span');
  const baseBox = await baseRow.boundingBox();
  await page.dragAndDrop('#layers li[data-layer-id="2"] > span', '#layers li[data-layer-id="1"] > span',
    { targetPosition: { x: 5, y: baseBox.height - 1 } });
  await waitRows(() => document.querySelector('#layers li')?.dataset.layerId === '1');
  const reordered = await stack();
  check(reordered.find((l) => l.id === 2)?.index === 0 && reordered.find((l) => l.id === 1)?.index === 1,
    `dropping a layer below another moves it down the stack (${(await rows()).map((r) => r.id)})`);
  // ... and into it: the middle of the row makes it a child.
  await page.dragAndDrop('#layers li[data-layer-id="2"] > span', '#layers li[data-layer-id="1"] > span',
    { targetPosition: { x: 5, y: baseBox.height / 2 } });
  await waitRows(() => document.querySelector('#layers li[data-layer-id="1"] ul li[data-layer-id="2"]') !== null);
  check((await stack()).find((l) => l.id === 2)?.parentId === 1, 'dropping a layer onto the middle of another nests it');

  // Undo from the keyboard takes back the nesting, then redo brings it back.
  await blur();
  await page.keyboard.press('Control+z');
  await waitRows(() => document.querySelector('#layers ul') === null && document.querySelectorAll('#layers li').length === 2);
  check((await stack()).find((l) => l.id === 2)?.parentId === null, 'Ctrl+Z undoes the move, and the tree follows');
  await page.keyboard.press('Control+Shift+z');
  await waitRows(() => document.querySelector('#layers li[data-layer-id="1"] ul li[data-layer-id="2"]') !== null);
  check((await stack()).find((l) => l.id === 2)?.parentId === 1, 'Ctrl+Shift+Z redoes it');
  await page.keyboard.press('Control+z');
  await waitRows(() => document.querySelector('#layers ul') === null);

  // The brush panel shows what the command holds, and writes what is typed.
  check(await page.inputValue('#brushRadius') === '2.5', `the brush panel reads the radius back (${await page.inputValue('#brushRadius')})`);
  await page.selectOption('#brushShape', '2');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  const shape = await page.evaluate(() => window.workspace.run('vrdl2PaintSettingsCmd -q -brs;'));
  check(shape.lines.some((l) => l.text === '// Result: 2 //'), 'the brush shape chosen in the panel is the tool\'s');
  await blur();
  await page.keyboard.press('i');
  check(await page.evaluate(() => document.activeElement?.id) === 'brushIntensity', 'the I key goes to the intensity field');
  await page.keyboard.press('Escape');

  // The current layer's properties: enabled (in its row), paint target, mirror effects.
  const layerTwo = async () => (await stack()).find((l) => l.id === 2);
  await page.uncheck('#layers li[data-layer-id="2"] > input');
  await waitRows(() => document.querySelector('#layers li[data-layer-id="2"] > span.off') !== null);
  check((await layerTwo()).enabled === false, 'the row\'s box disables the layer');
  await page.check('#layerEnabled');
  await waitRows(() => document.querySelector('#layers li[data-layer-id="2"] > span.off') === null);
  check((await layerTwo()).enabled === true, 'and the properties\' box enables it again');
  const targets = await page.evaluate(() => Array.from(document.querySelectorAll('#paintTarget option')).map((o) => o.textContent));
  check(JSON.stringify(targets.slice(0, 3)) === '["left","right","mask"]', `the paint targets are the influences by name, then the mask (${targets})`);
  await page.selectOption('#paintTarget', 'mask');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  check((await layerTwo()).paintTarget === 'mask', 'the paint target can be the mask');
  await page.selectOption('#paintTarget', '0');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  check((await layerTwo()).paintTarget === 0, 'and an influence');
  await page.check('#effectWeights');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  check((await layerTwo()).effects.mirrorWeights === true, 'the mirror effect of the weights is switched on');
  await page.uncheck('#effectWeights');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  check((await layerTwo()).effects.mirrorWeights === false, 'and off');

  // Mirror, + side onto - side, with left and right paired: the new layer's influence 0 (1
  // everywhere) becomes 0 on the - side, where its weight moved to the right joint.
  await run('vrdl2Layers -configureMirrorMapping -mirrorAxis "x" -mirrorWidth 0.2 -influencesMapping "0,1,1,0" sheetSkin;');
  await page.selectOption('#mirrorDirection', '1');
  await page.click('#mirrorLayer');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  const mirrored = await page.evaluate(() => window.workspace.run('vrdl2Layers -q -id 2 -pt 0 -w sheetSkin;'));
  const mirroredWeights = (mirrored.lines.find((l) => l.text.startsWith('// Result: '))?.text.slice(11, -3) ?? '').split(' ').map(Number);
  check(mirroredWeights[vertex(0, 4)] === 0 && mirroredWeights[vertex(8, 4)] === 1,
    `Mirror puts the + side's weights on the - side (${mirroredWeights[vertex(0, 4)]} at x = -8, ${mirroredWeights[vertex(8, 4)]} at x = 8)`);
  await page.click('#prune');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  const pruneName = await page.evaluate(() => window.workspace.run('undoInfo -q -undoName;'));
  check(pruneName.lines.some((l) => l.text.includes('-pw -pwt 0.01')), 'Prune runs on the current layer as one undoable step');

  // Ctrl+F floods the current layer's paint target with the brush: replace at 1 over the
  // selected sheet puts all of the base layer's weight on influence 0; Ctrl+Z takes it back.
  await page.click('#layers li[data-layer-id="1"] > span');
  await waitRows(() => document.querySelector('#layers li.current')?.dataset.layerId === '1');
  const beforeFlood = await weights();
  await page.selectOption('#paintMode', '1');
  await page.fill('#brushIntensity', '1');
  await page.press('#brushIntensity', 'Enter');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  await page.keyboard.press('Control+f');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  await idle();
  const flooded = await weights();
  check(flooded.length === 81 && flooded.every((w) => Math.abs(w - 1) < 1e-6),
    `Ctrl+F floods the layer's paint target (${flooded.filter((w) => Math.abs(w - 1) < 1e-6).length} of 81 at 1)`);
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => window.workspace.session.busy === 0);
  const unflooded = await weights();
  check(unflooded.every((w, i) => Math.abs(w - beforeFlood[i]) < 1e-6), 'and Ctrl+Z takes the flood back');

  // Export through the panel, with options.
  const exported = path.join(workDir, 'sheet.glb');
  rmSync(exported, { force: true });
  await page.fill('#scenePath', exported);
  await page.fill('#exportOptions', 'maxInfluences=4;weights=unorm8');
  await page.click('#exportFile');
  await page.waitForFunction(() => window.workspace.log().some((l) => l.text.includes('sheet.glb')));
  check(existsSync(exported), 'the Export button writes the skinned mesh with the options');
  await page.click('#importFile');
  await page.waitForFunction(() => document.querySelectorAll('#skinCluster option').length === 2);
  check(await page.inputValue('#skinCluster') === 'sheetSkin', 'Import brings the file\'s skinned mesh in beside the shown one');
  await blur();
  await page.keyboard.press('Control+z');
  await page.waitForFunction(() => document.querySelectorAll('#skinCluster option').length === 1);
  check(true, 'and Ctrl+Z takes the import back');

  // A long script: the busy mark shows while it runs, and the page keeps answering.
  const long = 'polyPlane -sx 1000 -sy 1000 -n big; delete big; '.repeat(8);
  await page.evaluate((script) => { window.longRun = window.workspace.update(script); }, long);
  await page.waitForFunction(() => !document.getElementById('busy').hidden, null, { timeout: 60000 });
  const during = await page.evaluate(() => {
    const box = document.getElementById('exportSelected');
    box.click();
    const toggled = box.checked;
    box.click();
    return { toggled, waiting: window.workspace.session.busy };
  });
  check(during.toggled && during.waiting > 0, 'a long command shows the busy mark while the page stays responsive');
  await page.evaluate(() => window.longRun);
  await page.waitForFunction(() => document.getElementById('busy').hidden);
  check(true, 'the busy mark goes once the command is done');

  // The base layer current for the picture: the stroke in its colours, the help off.
  await run('vrdl2Hotkey -pth; vrdl2PaintSettingsCmd -wdm 0;');
  await waitRows(() => document.querySelector('#layers li.current')?.dataset.layerId === '1');
  await idle();
  if (process.env.VRDL2_E2E_SCREENSHOT) await page.screenshot({ path: process.env.VRDL2_E2E_SCREENSHOT });

  // Save under a new name and open it again with the Open button: the stack comes back.
  const before2 = (await stack()).map((l) => [l.name, l.index, l.opacity, l.parentId === null]);
  const savedWeight = await skinWeight(corner);
  const reopened = path.join(workDir, 'reopened.ma');
  rmSync(reopened, { force: true });
  await page.fill('#scenePath', reopened);
  await page.click('#saveScene');
  await page.waitForFunction(() => window.workspace.log().some((l) => l.text.includes('reopened.ma')));
  check(existsSync(reopened), 'the scene with the new layer is saved');
  await run('file -new -force;');
  await waitRows(() => document.querySelectorAll('#layers li').length === 0);
  await page.click('#openScene');
  await waitRows(() => document.querySelectorAll('#layers li').length === 2);
  const after2 = (await stack()).map((l) => [l.name, l.index, l.opacity, l.parentId === null]);
  const sorted = (list) => JSON.stringify([...list].sort());
  check(sorted(after2) === sorted(before2), `the reopened scene has the same stack (${JSON.stringify(after2)})`);
  const reopenedWeight = await skinWeight(corner);
  check(Math.abs(reopenedWeight - savedWeight) < 1e-4, `and the same skin weights (${reopenedWeight} and ${savedWeight})`);
  const lateErrors = (await page.evaluate(() => window.workspace.log())).filter((l) => l.kind === 'error' && !l.text.includes('noSuchCommand'));
  check(lateErrors.length === 0, `no other errors in the page's log${lateErrors.length ? `: ${lateErrors[0].text}` : ''}`);
} catch (error) {
  await failed('the page test ran to its end', error);
} finally {
  await browser.close();
}

server.kill('SIGTERM');
const ended = await Promise.race([serverExit, new Promise((r) => setTimeout(() => r(null), 15000))]);
check(ended !== null && ended.code === 0, `the server shuts down cleanly on SIGTERM (${JSON.stringify(ended)})`);
if (ended === null) server.kill('SIGKILL');

console.log(`${passes} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
