// Measures the view updates of one paint stroke: bytes and time per event against a
// `vrdl2host -serve` on an N x N skinned plane, looking straight down at it with the paint
// tool on. Talks to 127.0.0.1 only; ends the server when done.
//
//   node web/tools/measureUpdates.mjs build/bin/vrdl2host N [WORKDIR]

import { serveSkinnedPlane } from './skinnedPlaneServer.mjs';

const [shell, side, workDir = '/tmp/vrdl2-measure'] = process.argv.slice(2);
const n = Number(side);
if (!shell || !(n >= 2 && n <= 2048)) {
  console.error('usage: measureUpdates.mjs SHELL N [WORKDIR]   (2 <= N <= 2048)');
  process.exit(2);
}
const { server, url } = await serveSkinnedPlane(shell, n, workDir);
const address = new URL(url);
const token = address.searchParams.get('token');
let serial = 0;
async function update(what, script) {
  const start = performance.now();
  const response = await fetch(`http://127.0.0.1:${address.port}/api/update?base=${serial}`,
    { method: 'POST', headers: { 'X-Vrdl2-Token': token }, body: script });
  const buffer = await response.arrayBuffer();
  const jsonBytes = new DataView(buffer).getUint32(8, true);
  serial = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 12, jsonBytes))).serial;
  const ms = performance.now() - start;
  console.log(`${n * n} vertices, ${what}: ${buffer.byteLength} bytes (JSON ${jsonBytes}), ${ms.toFixed(1)} ms`);
}
await update('first load', 'viewCamera -size 800 600 -eye 0 20 0 -center 0 0 0 -up 0 0 -1 -fov 60;'
  + ' vrdl2Layers -cl 1 sheetSkin; vrdl2Layers -pt 0 sheetSkin; vrdl2PaintContext pctx;'
  + ' setToolTo pctx; select -r sheet; vrdl2PaintSettingsCmd -cpm 1 -brr 1 -bri 1 -brs 0;');
await update('nothing changed', '');
await update('press', 'viewEvent -press 300 300;');
for (let k = 1; k <= 5; ++k) await update('drag', `viewEvent -drag ${300 + 10 * k} 300;`);
await update('release', 'viewEvent -release 350 300;');
server.kill('SIGTERM');
