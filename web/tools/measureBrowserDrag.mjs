// Measures, in Chromium, the time from a drag event posted by the workspace page to its view
// update received (the request's end in the page's resource timing) and applied and drawn
// (the session's promise), on an N x N skinned plane with the paint tool on, and the bytes of
// each drag's update. The brush radius is in scene units on a 16 x 16 plane: scale it with the
// vertex spacing to compare meshes with the same number of vertices changed. Talks to
// 127.0.0.1 only; ends the server and the browser when done.
//
//   node web/tools/measureBrowserDrag.mjs build/bin/vrdl2host N [RADIUS] [WORKDIR]

import { chromium } from 'playwright-core';

import { serveSkinnedPlane } from './skinnedPlaneServer.mjs';

const [shell, side, radiusText = '1', workDir = '/tmp/vrdl2-measure'] = process.argv.slice(2);
const n = Number(side);
const radius = Number(radiusText);
if (!shell || !(n >= 2 && n <= 2048) || !(radius > 0)) {
  console.error('usage: measureBrowserDrag.mjs SHELL N [RADIUS] [WORKDIR]   (2 <= N <= 2048)');
  process.exit(2);
}
const { server, url } = await serveSkinnedPlane(shell, n, workDir);
const browser = await chromium.launch({
  executablePath: process.env.VRDL2_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1000, height: 700 } });
  page.setDefaultTimeout(120000);
  await page.goto(url);
  await page.waitForFunction(() => window.workspace && window.workspace.ready);
  await page.evaluate((r) => window.workspace.update('viewCamera -eye 0 20 0 -center 0 0 0 -up 0 0 -1 -fov 60;'
    + ' vrdl2Layers -cl 1 sheetSkin; vrdl2Layers -pt 0 sheetSkin; vrdl2PaintContext pctx;'
    + ` setToolTo pctx; select -r sheet; vrdl2PaintSettingsCmd -cpm 2 -brr ${r} -bri 0.05 -brs 0;`), radius);
  // One drag at a time, each awaited: the time of one event, not of a queue.
  const figures = await page.evaluate(async () => {
    const { session, updates, model } = window.workspace;
    const { width, height } = model.camera;
    const y = Math.round(height / 2);
    const x0 = Math.round(width / 2) - 60;
    await session.update(`viewEvent -press ${x0} ${y};`);
    const rows = [];
    for (let k = 1; k <= 12; ++k) {
      performance.clearResourceTimings();
      const start = performance.now();
      await session.update(`viewEvent -drag ${x0 + 10 * k} ${y};`);
      const drawn = performance.now();
      const entry = performance.getEntriesByType('resource').find((e) => e.name.includes('/api/update'));
      rows.push({ received: entry ? entry.responseEnd - start : NaN, drawn: drawn - start, bytes: updates.lastBytes });
    }
    await session.update(`viewEvent -release ${x0 + 120} ${y};`);
    return rows;
  });
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  for (const row of figures) {
    console.log(`${n * n} vertices, drag: received ${row.received.toFixed(1)} ms, drawn ${row.drawn.toFixed(1)} ms, ${row.bytes} bytes`);
  }
  console.log(`${n * n} vertices, radius ${radius}: median received ${median(figures.map((r) => r.received)).toFixed(1)} ms,`
    + ` drawn ${median(figures.map((r) => r.drawn)).toFixed(1)} ms, ${median(figures.map((r) => r.bytes))} bytes per drag`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
}
