// The page's copy of the view: the camera, the UI drawables, and per drawn object (meshes
// without an override, then the shapes drawn through theirs) its positions, RGBA8 colours and
// the index buffers of its render items. Updates patch it; changed parts are flagged for the
// renderer.

import { BlockKind } from './updateFormat.js';

function objectKeys(json) {
  const keys = json.meshes.map((m) => `mesh:${m.path}`);
  for (const shape of json.redraw.shapes) keys.push(`shape:${shape.path}`);
  return keys;
}

function meshItem() {
  return {
    name: 'triangles', type: 0, primitive: 'triangles', enabled: true, drawMode: 15,
    depthPriority: 0, shader: null,
  };
}

// Writes a block's changed rows (width values each) into target.
function patchRows(target, block, width) {
  for (let k = 0; k < block.count; ++k) {
    target.set(block.values.subarray(width * k, width * k + width), width * block.rows[k]);
  }
}

export class ViewModel {
  constructor() {
    this.objects = new Map(); // key -> object
    this.order = [];
    this.camera = null;
    this.redraw = null;
  }

  apply(update) {
    const { json, blocks } = update;
    if (json.full) this.objects.clear();
    this.camera = json.camera;
    this.redraw = json.redraw;
    const keys = objectKeys(json);
    const next = new Map();
    keys.forEach((key, i) => {
      const isMesh = i < json.meshes.length;
      const shape = isMesh ? null : json.redraw.shapes[i - json.meshes.length];
      const before = this.objects.get(key);
      const count = json.vertices[i];
      const sameSize = before && before.vertexCount === count;
      const object = {
        key,
        isMesh,
        path: isMesh ? json.meshes[i].path : shape.path,
        items: isMesh ? [meshItem()] : shape.renderItems,
        matrix: json.matrices[i],
        vertexCount: count,
        positions: sameSize ? before.positions : new Float32Array(3 * count),
        colors: sameSize && before.colors ? before.colors : null,
        indices: before ? before.indices : new Map(),
        // A new object or one whose vertex count changed gets fresh arrays and geometry.
        dirty: { positions: !sameSize, colors: !sameSize, indices: new Set(), rebuild: !sameSize },
      };
      next.set(key, object);
    });
    this.objects = next;
    this.order = keys;
    for (const block of blocks) this.applyBlock(this.objects.get(keys[block.object]), block);
  }

  applyBlock(object, block) {
    if (!object) return;
    switch (block.kind) {
      case BlockKind.allPositions:
        object.positions = new Float32Array(block.values);
        object.dirty.positions = true;
        break;
      case BlockKind.somePositions:
        patchRows(object.positions, block, 3);
        object.dirty.positions = true;
        break;
      case BlockKind.allColors:
        object.colors = new Uint8Array(block.values);
        object.dirty.colors = true;
        break;
      case BlockKind.someColors:
        if (!object.colors) object.colors = new Uint8Array(4 * object.vertexCount).fill(255);
        patchRows(object.colors, block, 4);
        object.dirty.colors = true;
        break;
      case BlockKind.itemIndices: {
        const item = object.items[block.item];
        if (!item) return;
        object.indices.set(item.name, new Uint32Array(block.values));
        object.dirty.indices.add(item.name);
        break;
      }
      default:
        break;
    }
  }
}
