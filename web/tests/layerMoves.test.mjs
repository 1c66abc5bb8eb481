// The statements a drag in the layer tree sends (web/src/layerMoves.js), for a small tree:
//
//   root: base (1, index 0), group (3, index 1) holding fix (2, index 0) and tweak (4, index 1),
//         top (5, index 2)
//
//   node --test layerMoves.test.mjs

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dropZone, moveStatements, topStatements } from '../src/layerMoves.js';

const layer = (id, index, parentId) => ({ id, index, parentId });
const layers = new Map([
  [1, layer(1, 0, null)],
  [3, layer(3, 1, null)],
  [2, layer(2, 0, 3)],
  [4, layer(4, 1, 3)],
  [5, layer(5, 2, null)],
]);

test('the quarter of the row decides where the layer goes', () => {
  const cases = [[0, 'above'], [4, 'above'], [5, 'into'], [10, 'into'], [15, 'into'], [16, 'below'], [19, 'below']];
  for (const [offset, zone] of cases) assert.equal(dropZone(offset, 20), zone, `offset ${offset}`);
});

test('moves give the parent and the place among the siblings without the moved layer', () => {
  const cases = [
    // moved, target, zone, statements
    [1, 5, 'above', 'vrdl2Layers -id 1 -li 2 skin;'],
    [1, 5, 'below', 'vrdl2Layers -id 1 -li 1 skin;'],
    [5, 1, 'below', 'vrdl2Layers -id 5 -li 0 skin;'],
    [5, 1, 'above', 'vrdl2Layers -id 5 -li 1 skin;'],
    [1, 3, 'into', 'vrdl2Layers -id 1 -p 3 skin;'],
    [5, 2, 'above', 'vrdl2Layers -id 5 -p 3 skin; vrdl2Layers -id 5 -li 1 skin;'],
    [5, 2, 'below', 'vrdl2Layers -id 5 -p 3 skin; vrdl2Layers -id 5 -li 0 skin;'],
    [4, 1, 'above', 'vrdl2Layers -id 4 -p 0 skin; vrdl2Layers -id 4 -li 1 skin;'],
    [2, 4, 'above', 'vrdl2Layers -id 2 -li 1 skin;'],
  ];
  for (const [moved, target, zone, expected] of cases) {
    assert.equal(moveStatements(layers, layers.get(moved), layers.get(target), zone, 'skin'), expected,
      `${moved} ${zone} ${target}`);
  }
});

test('a layer is not moved onto itself or into its own subtree', () => {
  for (const [moved, target, zone] of [[3, 3, 'into'], [3, 2, 'into'], [3, 4, 'above'], [1, 1, 'below']]) {
    assert.equal(moveStatements(layers, layers.get(moved), layers.get(target), zone, 'skin'), null,
      `${moved} ${zone} ${target}`);
  }
});

test('a drop outside the rows puts the layer on top of the root stack', () => {
  assert.equal(topStatements(layers, layers.get(1), 'skin'), 'vrdl2Layers -id 1 -li 2 skin;');
  assert.equal(topStatements(layers, layers.get(2), 'skin'), 'vrdl2Layers -id 2 -p 0 skin; vrdl2Layers -id 2 -li 3 skin;');
});
