#pragma once

// The uncompressed record of a manager's whole layer tree and settings: saving a manager into
// it, decoding it (checked, into a StoredLayerTree) and applying a decoded tree to a manager.

#include "core/SkinLayer.h"
#include "core/StoredLayerTree.h"

#include <string>

class BinaryStreamReader;
class BinaryStreamWriter;
class SkinLayerManager;

namespace LayerDataPayload {

// Bounds on what stored data may ask for. Logical influence indices size lookup tables, so a
// damaged index must not make one of gigabytes (influences beyond the bound, as in layer files,
// are dropped); the tree is walked recursively, so a damaged child count must not nest without
// end; vertex indices are ints on the host side.
constexpr unsigned int MAX_LOGICAL_INFLUENCE = 1u << 20;
constexpr unsigned int MAX_LAYER_DEPTH = SkinLayer::MAX_DEPTH;
constexpr unsigned int MAX_MESH_VERT_COUNT = 0x7fffffffu;
// Loading sizes the mixed weights by the vertex count. Above this, a count that no stored weight
// array confirms is only believed when the bound mesh has it too.
constexpr unsigned int MAX_UNCONFIRMED_VERT_COUNT = 1u << 20;

void saveManager(SkinLayerManager& manager, BinaryStreamWriter& writer);

// Reads the whole record (in the reader's version). Throws StoredDataError for data that cannot
// be read as a layer tree; values out of range are brought into range and described in the
// tree's warnings, as are bytes after the end of the record. The manager is not involved.
StoredLayerTree decode(BinaryStreamReader& reader);

// Appends the tree's layers below the manager's root (ids in depth-first pre-order), takes over
// its settings and picks the default current layer, inside one update scope, so the result is
// mixed once. The manager's vertex count must be 0 or the tree's. When building the layers
// throws (memory runs out), the layers already built are taken out again before the exception
// passes on.
void apply(StoredLayerTree& tree, SkinLayerManager& manager);

// True when some layer stores weights, a mask or blend weights for the tree's vertex count.
bool isVertexCountConfirmed(const StoredLayerTree& tree);

} // namespace LayerDataPayload
