/*
 * Resolves a mesh shape or mesh data object to the geometry to walk. The walk covers either every
 * element of a kind, where the position is the element index, or a checked list of component
 * elements, where the position indexes that list. useMesh runs first and leaves geometry pointing
 * at the resolved mesh or at an empty one, with keepAlive holding the object behind it. The vertex
 * neighbour table is built lazily in compressed rows from the topology's edge list.
 */
#include "MeshIteration.h"

#include "../graph/ComponentImpl.h"
#include "../nodes/MeshNode.h"
#include "../selection/meshComponents.h"

#include <algorithm>

namespace host_detail {

namespace {
const MeshGeometry& emptyMesh() {
    // A static empty mesh gives geometry a target when nothing resolves, so queries on it see zero
    // elements.
    static const MeshGeometry empty;
    return empty;
}
} // namespace

MStatus MeshIteration::useMesh(const MObject& meshOrData) {
    // Set before anything else, so every failing path below still leaves geometry safe to
    // dereference.
    geometry = &emptyMesh();
    if (meshOrData.hasFn(MFn::kMeshData)) {
        // Holding the data object keeps the geometry behind the raw pointer alive.
        keepAlive = meshOrData;
        geometry = &meshDataOf(meshOrData)->read();
        return MS::kSuccess;
    }
    if (!meshOrData.hasFn(MFn::kMesh))
        return MStatus(MS::kInvalidParameter, "not a mesh");
    // A shape with no displayed mesh data walks the empty mesh but still succeeds.
    const MeshDataImpl* data = displayedMesh(meshOrData, keepAlive);
    if (data != nullptr)
        geometry = &data->read();
    return MS::kSuccess;
}

MStatus MeshIteration::init(const MObject& meshOrData, MFn::Type kind) {
    const MStatus status = useMesh(meshOrData);
    all = true;
    // On failure the walk has zero elements, so isDone holds at once.
    total = status ? meshElementCount(*geometry, kind) : 0;
    if (status && meshOrData.hasFn(MFn::kMesh))
        hasPath = static_cast<bool>(MDagPath::getAPathTo(meshOrData, path));
    return status;
}

MStatus MeshIteration::init(const MDagPath& dagPath, const MObject& component, MFn::Type kind) {
    path = dagPath;
    // A path to a transform is moved down to its shape.
    if (!path.hasFn(MFn::kMesh))
        path.extendToShape();
    hasPath = path.isValid();
    // An invalid path passes a null object, which useMesh rejects as not a mesh.
    MStatus status = useMesh(hasPath ? path.node() : MObject());
    if (!status)
        return status;
    if (component.isNull()) {
        all = true;
        total = meshElementCount(*geometry, kind);
        return MS::kSuccess;
    }
    const ComponentImpl* impl = componentOf(component);
    if (impl == nullptr || impl->kind != kind)
        return MStatus(MS::kInvalidParameter, "component of another kind");
    // Component names from scripts are not checked against the mesh; the walk keeps what the
    // mesh has.
    elements = validElements(*geometry, kind, impl->elements);
    return MS::kSuccess;
}

unsigned int MeshIteration::count() const {
    return all ? total : static_cast<unsigned int>(elements.size());
}

int MeshIteration::current() const {
    if (isDone())
        return -1;
    return all ? static_cast<int>(position) : elements[position];
}

MStatus MeshIteration::moveTo(int element) {
    if (all) {
        if (element < 0 || static_cast<unsigned int>(element) >= total)
            return MStatus(MS::kInvalidParameter, "index out of range");
        position = static_cast<unsigned int>(element);
        return MS::kSuccess;
    }
    const auto found = std::find(elements.begin(), elements.end(), element);
    if (found == elements.end())
        return MStatus(MS::kInvalidParameter, "the index is not in the iterated component");
    position = static_cast<unsigned int>(found - elements.begin());
    return MS::kSuccess;
}

MPoint MeshIteration::point(int vertex, MSpace::Space space) const {
    if (vertex < 0 || static_cast<unsigned int>(vertex) >= geometry->vertexCount())
        return MPoint();
    const double* p = geometry->points().data() + 3 * std::size_t(vertex);
    const MPoint local(p[0], p[1], p[2]);
    if (space == MSpace::kWorld && hasPath)
        return local * path.inclusiveMatrix();
    return local;
}

void MeshIteration::connectedVertices(int vertex, std::vector<int>& out) const {
    out.clear();
    const MeshTopology* topology = geometry->topologyOrNull();
    if (topology == nullptr || vertex < 0 ||
        static_cast<unsigned int>(vertex) >= topology->vertexCount())
        return;
    if (neighbourOffsets.empty()) {
        const std::vector<int>& ends = topology->edges().vertices;
        neighbourOffsets.assign(std::size_t(topology->vertexCount()) + 1, 0);
        // Each edge end is counted into the slot after its vertex, so the running sum below turns
        // the counts into row starts. For example, with three vertices and edges (0,1) and (1,2),
        // the counts are 0,1,2,1 and the sums are 0,1,3,4.
        for (int end : ends)
            ++neighbourOffsets[std::size_t(end) + 1];
        for (std::size_t v = 0; v < topology->vertexCount(); ++v)
            neighbourOffsets[v + 1] += neighbourOffsets[v];
        // fill holds each vertex's next free place in neighbours, starting at its row's offset.
        std::vector<unsigned int> fill(neighbourOffsets.begin(), neighbourOffsets.end() - 1);
        neighbours.resize(ends.size());
        // Each edge adds each of its ends to the other end's row, so every row comes out in edge
        // order.
        for (std::size_t e = 0; e + 1 < ends.size(); e += 2) {
            neighbours[fill[std::size_t(ends[e])]++] = ends[e + 1];
            neighbours[fill[std::size_t(ends[e + 1])]++] = ends[e];
        }
    }
    out.assign(neighbours.begin() + neighbourOffsets[std::size_t(vertex)],
               neighbours.begin() + neighbourOffsets[std::size_t(vertex) + 1]);
}

} // namespace host_detail
