#pragma once

// The "mesh" shape node type. Its geometry lives in "inMesh": set there by whoever made the
// mesh, or pulled through a connection from a deformer. "outMesh" is what the shape shows and
// passes on; it is the "inMesh" value itself (shared, not copied).

#include <maya/MObject.h>
#include <maya/MStatus.h>

namespace host_detail {

class MeshDataImpl;

struct MeshAttributes {
    static MObject inMesh;
    static MObject outMesh;
};

// The mesh a node shows, evaluated ("outMesh"), or null when it has none. keepAlive holds the
// data object the result belongs to.
const MeshDataImpl* displayedMesh(const MObject& meshNode, MObject& keepAlive);

} // namespace host_detail
