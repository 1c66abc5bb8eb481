#pragma once

// The abstract "geometryFilter" node type every deformer derives from:
// "input[i].inputGeometry" (+ "groupId") is deformed into "outputGeometry[i]", scaled by
// "envelope"; "originalGeometry[i]" keeps the undeformed shape for tools.

#include <maya/MObject.h>

namespace host_detail {

class Node;

struct GeometryFilterAttributes {
    static MObject input;
    static MObject inputGeometry;
    static MObject groupId;
    static MObject outputGeometry;
    static MObject originalGeometry;
    static MObject envelope;
};

} // namespace host_detail
