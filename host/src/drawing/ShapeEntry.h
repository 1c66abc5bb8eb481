#pragma once

// What the view keeps for one drawn shape: the override, its render item list and geometry.

#include "GeometryState.h"

#include <maya/MPxGeometryOverride.h>

#include <memory>

namespace host_detail {
class Node;
}

namespace host_viewport {

struct OverrideCreatorRecord;

struct ShapeEntry {
    ShapeEntry();
    ~ShapeEntry();
    ShapeEntry(const ShapeEntry&) = delete;
    ShapeEntry& operator=(const ShapeEntry&) = delete;

    std::shared_ptr<host_detail::Node> shape;
    const OverrideCreatorRecord* creator = nullptr;
    RenderItemListState items;
    std::unique_ptr<MHWRender::MRenderItemList> list;
    GeometryState geometry;
    // Declared last, deleted first: the override may still look at its items.
    std::unique_ptr<MHWRender::MPxGeometryOverride> geometryOverride;
};

} // namespace host_viewport
