// The scene the measuring tools work on: an N x N plane (16 x 16 scene units) skinned to two
// joints with one weight layer, saved under workDir, and a `vrdl2host -serve` of it on
// 127.0.0.1. Exits the process when the scene cannot be made or the server does not say
// where it serves within a minute.

import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

// { server, url }: the server's process (the caller ends it) and the page's address.
export async function serveSkinnedPlane(shell, n, workDir) {
  mkdirSync(workDir, { recursive: true });
  const scene = path.join(workDir, `plane${n}.mb`);
  const made = spawnSync(shell, ['-e', '-c', `polyPlane -w 16 -h 16 -sx ${n - 1} -sy ${n - 1} -n sheet;`
    + ' select -cl; joint -p -6 0 0 -n left; select -cl; joint -p 6 0 0 -n right;'
    + ' skinCluster -tsb -mi 2 -n sheetSkin left right sheet;'
    + ' vrdl2Layers -layerDataAttach sheetSkin; vrdl2Layers -add -n base sheetSkin;'
    + ` file -rename "${scene}"; file -save;`], { encoding: 'utf8' });
  if (made.status !== 0) {
    console.error(made.stdout, made.stderr);
    process.exit(1);
  }
  const server = spawn(shell, ['-serve', scene], { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve) => {
    let text = '';
    const timer = setTimeout(() => resolve(null), 60000);
    server.stdout.on('data', (c) => {
      text += c;
      const m = /Serving: (\S+) /.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
  });
  if (!url) {
    server.kill('SIGKILL');
    process.exit(1);
  }
  return { server, url };
}
