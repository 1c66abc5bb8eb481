/*
 * Turns the flat arrays a PrimitiveMesh collects into mesh data, then creates a transform and its
 * mesh shape holding that data through a DAG modifier. Primitive builders call checkPrimitiveSize
 * before filling the arrays. createPrimitiveShape converts the arrays with meshDataOf, which
 * rejects non-finite positions and leaves polygon checks to MeshTopology::build. It then runs the
 * modifier in two steps and undoes the modifier's edits on any failure.
 */
#include "PrimitiveMesh.h"

#include "../mesh/MeshDataImpl.h"
#include "../mesh/finitePoints.h"
#include "../nodes/MeshNode.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MString.h>

#include <cmath>

namespace host_detail {

void PrimitiveMesh::addPoint(double x, double y, double z) {
    points.push_back(x);
    points.push_back(y);
    points.push_back(z);
}

void PrimitiveMesh::addUV(double uValue, double vValue) {
    u.push_back(static_cast<float>(uValue));
    v.push_back(static_cast<float>(vValue));
}

void PrimitiveMesh::addPolygon(std::initializer_list<int> vertices,
                               std::initializer_list<int> uvs) {
    // counts gets one entry per polygon while connects and uvIds only grow. Polygon k's entries
    // therefore start at the sum of the earlier counts.
    counts.push_back(static_cast<int>(vertices.size()));
    connects.insert(connects.end(), vertices.begin(), vertices.end());
    uvIds.insert(uvIds.end(), uvs.begin(), uvs.end());
}

MStatus checkPrimitiveSize(std::uint64_t vertexCount, std::initializer_list<double> sizes) {
    for (double size : sizes) {
        if (!std::isfinite(size))
            return MStatus(MS::kInvalidParameter, "sizes must be finite numbers");
    }
    // For example, a 2048 by 2048 plane has 2049 * 2049 = 4198401 vertices, above 2^22 = 4194304,
    // and is rejected.
    if (vertexCount > kMaxPrimitiveVertices)
        return MStatus(MS::kInvalidParameter,
                       MString("too many subdivisions: the mesh would have ") +
                           std::to_string(vertexCount).c_str() + " vertices (at most " +
                           std::to_string(kMaxPrimitiveVertices).c_str() + ")");
    return MS::kSuccess;
}

namespace {

MStatus meshDataOf(PrimitiveMesh& mesh, MObject& out) {
    // Finite sizes can still give positions beyond the range of doubles (a width of 1e308
    // times a column index); those must not enter the scene.
    if (firstNonFinitePoint(mesh.points))
        return MStatus(MS::kInvalidParameter,
                       "sizes too large: the positions of the mesh would not be finite numbers");
    // The count is taken before points is moved out below.
    const unsigned int vertexCount = mesh.vertexCount();
    std::shared_ptr<const MeshTopology> topology;
    // counts and connects are moved, so the mesh cannot be used again after this call. A failing
    // build status is returned unchanged.
    const MStatus status = MeshTopology::build(vertexCount, std::move(mesh.counts),
                                               std::move(mesh.connects), topology);
    if (!status)
        return status;
    auto uvs = std::make_shared<MeshUVs>();
    uvs->u = std::move(mesh.u);
    uvs->v = std::move(mesh.v);
    uvs->faceVertexUVs = std::move(mesh.uvIds);
    out = makeMeshData(std::make_shared<MeshGeometry>(std::move(mesh.points), std::move(topology),
                                                      std::move(uvs)));
    return MS::kSuccess;
}

MStatus failed(MDagModifier& modifier, const MStatus& status) {
    // Undoes whatever the modifier has done so far, so a failure leaves no partly made nodes.
    modifier.undoIt();
    return status;
}

} // namespace

MStatus createPrimitiveShape(MDagModifier& modifier, PrimitiveMesh mesh,
                             const std::string& requestedName, MObject& transform) {
    MObject data;
    MStatus status = meshDataOf(mesh, data);
    if (!status)
        return status;
    transform = modifier.createNode("transform", MObject::kNullObj, &status);
    if (!status)
        return failed(modifier, status);
    modifier.renameNode(transform, requestedName.c_str());
    // The transform is created on its own first so that its actual name, which can differ from
    // requestedName, gives the shape name. For example, transform pCube2 gives pCube2Shape.
    status = modifier.doIt();
    if (!status)
        return failed(modifier, status);

    const MString shapeName = MFnDependencyNode(transform).name() + "Shape";
    const MObject shape = modifier.createNode("mesh", transform, &status);
    if (!status)
        return failed(modifier, status);
    modifier.renameNode(shape, shapeName);
    // The mesh data is queued as the value of the shape's inMesh plug and applied by the next
    // doIt.
    modifier.newPlugValue(MPlug(shape, MeshAttributes::inMesh), data);
    status = modifier.doIt();
    // On failure this undoes both doIt steps, including the transform.
    return status ? status : failed(modifier, status);
}

} // namespace host_detail
