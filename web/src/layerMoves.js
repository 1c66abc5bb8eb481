// Where a layer dragged in the layer tree goes, as layers command statements. Layers are the
// objects of `vrdl2Layers -q -listLayers` by id; a parent id of null is the root (id 0 for the
// command). Index 0 is the bottom of a stack.

// Where a drop at `offsetY` of a row `height` pixels high puts the layer.
export function dropZone(offsetY, height) {
  if (offsetY < height * 0.25) return 'above';
  if (offsetY > height * 0.75) return 'below';
  return 'into';
}

// The statements that move layer `moved` to `zone` of layer `target` ('above', 'below' or
// 'into'), given every layer by id; null when the move makes no sense (onto itself or into
// its own subtree).
export function moveStatements(layers, moved, target, zone, skin) {
  if (moved.id === target.id) return null;
  for (let up = target, depth = 0; up && depth < 130; up = layers.get(up.parentId ?? 0), ++depth) {
    if (up.id === moved.id) return null;
  }
  if (zone === 'into') return `vrdl2Layers -id ${moved.id} -p ${target.id} ${skin};`;
  const parent = target.parentId ?? 0;
  // The siblings in stack order (index 0 at the bottom) without the moved layer: the layer goes
  // in at the target's place (below it) or just after (above it).
  const siblings = [...layers.values()]
    .filter((l) => (l.parentId ?? 0) === parent && l.id !== moved.id)
    .sort((a, b) => a.index - b.index);
  const at = siblings.findIndex((l) => l.id === target.id);
  const index = zone === 'above' ? at + 1 : at;
  const reparent = (moved.parentId ?? 0) !== parent ? `vrdl2Layers -id ${moved.id} -p ${parent} ${skin}; ` : '';
  return `${reparent}vrdl2Layers -id ${moved.id} -li ${index} ${skin};`;
}

// The statements that put layer `moved` on top of the root stack.
export function topStatements(layers, moved, skin) {
  const top = [...layers.values()].filter((l) => (l.parentId ?? 0) === 0 && l.id !== moved.id).length;
  const reparent = (moved.parentId ?? 0) !== 0 ? `vrdl2Layers -id ${moved.id} -p 0 ${skin}; ` : '';
  return `${reparent}vrdl2Layers -id ${moved.id} -li ${top} ${skin};`;
}
