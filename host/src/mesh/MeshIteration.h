#pragma once

// What the mesh iterators (vertices, edges, faces) share: the mesh they walk, held alive, the
// elements to visit (all of the mesh's, or a component's that the mesh has) and the place of
// the walk.

#include "MeshDataImpl.h"

#include <maya/MDagPath.h>
#include <maya/MFn.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MSpace.h>
#include <maya/MStatus.h>

#include <vector>

namespace host_detail {

class MeshIteration {
public:
    // From a mesh shape node or mesh data object: every element of the kind.
    MStatus init(const MObject& meshOrData, MFn::Type kind);
    // From a path to a mesh shape (or to a transform with one shape below it) and a component
    // of that kind (null for every element).
    MStatus init(const MDagPath& path, const MObject& component, MFn::Type kind);

    bool isDone() const { return position >= count(); }
    void next() {
        if (!isDone())
            ++position;
    }
    void reset() { position = 0; }
    unsigned int count() const;
    // The current element, or -1 when the walk is done.
    int current() const;
    // Makes element the current one: its place in a component's walk (the first one, should
    // the component name it twice), or itself in a walk over the whole mesh. Fails and stays
    // when the walk does not visit the element.
    MStatus moveTo(int element);

    const MeshGeometry& mesh() const { return *geometry; }
    // The vertex's position in object space, or through the path's transforms in world space.
    MPoint point(int vertex, MSpace::Space space) const;
    // Vertices sharing an edge with the vertex, in edge order; the table is made on first use.
    void connectedVertices(int vertex, std::vector<int>& out) const;

private:
    MStatus useMesh(const MObject& meshOrData);

    MObject keepAlive;
    const MeshGeometry* geometry = nullptr;
    MDagPath path;
    bool hasPath = false;
    bool all = false;
    unsigned int total = 0;
    std::vector<int> elements;
    unsigned int position = 0;

    mutable std::vector<unsigned int> neighbourOffsets;
    mutable std::vector<int> neighbours;
};

// The iterators' optional status out-parameter.
inline void reportStatus(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// What an element query answers once the walk is past its last element.
inline MStatus iterationDone() {
    return MStatus(MS::kFailure, "the iteration is done");
}

} // namespace host_detail
