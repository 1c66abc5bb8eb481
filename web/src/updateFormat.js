// Reads the server's view updates (layout in host/shell/serve/ViewSync.h): the JSON part and
// the blocks of positions, colours and indices that changed.

export const BlockKind = {
  allPositions: 1,
  somePositions: 2,
  allColors: 3,
  someColors: 4,
  itemIndices: 5,
};

export function decodeUpdate(buffer) {
  const view = new DataView(buffer);
  const magic = String.fromCharCode(...new Uint8Array(buffer, 0, 4));
  if (magic !== 'VRDL' || view.getUint32(4, true) !== 1) {
    throw new Error('not a view update of format 1');
  }
  const jsonBytes = view.getUint32(8, true);
  const json = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 12, jsonBytes)));
  const blocks = [];
  let at = 12 + jsonBytes;
  while (at < buffer.byteLength) {
    const kind = view.getUint32(at, true);
    const object = view.getUint32(at + 4, true);
    const item = view.getUint32(at + 8, true);
    const count = view.getUint32(at + 12, true);
    at += 16;
    const block = { kind, object, item, count, rows: null, values: null };
    if (kind === BlockKind.somePositions || kind === BlockKind.someColors) {
      block.rows = new Uint32Array(buffer, at, count);
      at += 4 * count;
    }
    if (kind === BlockKind.allPositions || kind === BlockKind.somePositions) {
      block.values = new Float32Array(buffer, at, 3 * count);
      at += 12 * count;
    } else if (kind === BlockKind.allColors || kind === BlockKind.someColors) {
      block.values = new Uint8Array(buffer, at, 4 * count);
      at += 4 * count;
    } else if (kind === BlockKind.itemIndices) {
      block.values = new Uint32Array(buffer, at, count);
      at += 4 * count;
    } else {
      throw new Error(`unknown block kind ${kind}`);
    }
    blocks.push(block);
  }
  return { json, blocks, bytes: buffer.byteLength };
}
