/*
 * Binds a mesh shape to joints through one MDagModifier. checkOptions validates the influences and
 * finds the shape; bindSkinWith queues a new skin cluster, an intermediate "Orig" mesh that takes
 * over the shape's current inMesh data, the connections and values, fills the weights, then runs
 * the modifier and undoes it on any failure. bindSkin derives bind pre-matrices from the joints'
 * current inverse world matrices and bones from joint to first child joint, and fills weights with
 * computeBindWeights from world-space vertex positions.
 */
#include "bindSkin.h"

#include "../geometry/meshShapeOf.h"
#include "../graph/BaseTypes.h"
#include "../graph/Node.h"
#include "../mesh/MeshDataImpl.h"
#include "../nodes/GeometryFilterNode.h"
#include "../nodes/MeshNode.h"
#include "../nodes/SkinClusterNode.h"
#include "bindWeights.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MPlug.h>
#include <maya/MPoint.h>
#include <maya/MString.h>

#include <algorithm>
#include <cmath>

namespace host_detail {

namespace {

MStatus invalid(const std::string& text) {
    return MStatus(MS::kInvalidParameter, MString(text.c_str()));
}

std::string nameOf(const MObject& node) {
    return MFnDependencyNode(node).name().str();
}

MStatus checkOptions(const BindSkinOptions& options, MObject& shape) {
    if (options.joints.empty())
        return invalid("no influences to bind to");
    if (options.maxInfluences < 1)
        return invalid("the maximum number of influences must be at least 1");
    // isfinite rejects NaN and infinities; a NaN would slip past the `< 0.0` test alone.
    if (!std::isfinite(options.dropoffRate) || options.dropoffRate < 0.0)
        return invalid("the dropoff rate must be a number of at least 0");
    // Each joint is compared only with those before it, so a repeat is reported at its second
    // occurrence.
    for (std::size_t k = 0; k < options.joints.size(); ++k) {
        const MObject& joint = options.joints[k];
        if (!joint.hasFn(MFn::kTransform) || isRemovedNode(*ObjectAccess::impl(joint)))
            return invalid("influences must be joints or transforms in the scene");
        if (std::find(options.joints.begin(), options.joints.begin() + long(k), joint) !=
            options.joints.begin() + long(k))
            return invalid(nameOf(joint) + " is given twice");
    }
    shape = meshShapeOf(options.mesh);
    if (shape.isNull())
        return invalid("no mesh to bind");
    // The bind connects the skin cluster's output to this plug, so a shape whose inMesh already
    // has a source is refused.
    if (MPlug(shape, MeshAttributes::inMesh).isDestination())
        return invalid(nameOf(shape) + " already has input geometry (it is deformed already)");
    return MS::kSuccess;
}

// Transforming the origin by the inclusive matrix gives the node's world position along the first
// path found.
MPoint worldPosition(const MObject& node) {
    MDagPath path;
    MDagPath::getAPathTo(node, path);
    return MPoint::origin * path.inclusiveMatrix();
}

// The bone of a joint: to its first child joint, or the joint's own position.
BoneSegment boneOf(const MObject& joint) {
    const MPoint start = worldPosition(joint);
    MPoint end = start;
    MFnDagNode fn(joint);
    for (unsigned int i = 0; i < fn.childCount(); ++i) {
        if (fn.child(i).hasFn(MFn::kJoint)) {
            end = worldPosition(fn.child(i));
            break;
        }
    }
    return {{start.x, start.y, start.z}, {end.x, end.y, end.z}};
}

// Each object-space vertex is moved by the shape's inclusive matrix, so distances to bones are
// measured in world space.
std::vector<double> worldPointsOf(const MObject& shape, const MeshGeometry& mesh) {
    MDagPath path;
    MDagPath::getAPathTo(shape, path);
    const MMatrix world = path.inclusiveMatrix();
    std::vector<double> points(mesh.points().size());
    for (std::size_t v = 0; v < mesh.vertexCount(); ++v) {
        const double* p = &mesh.points()[3 * v];
        const MPoint moved = MPoint(p[0], p[1], p[2]) * world;
        points[3 * v] = moved.x;
        points[3 * v + 1] = moved.y;
        points[3 * v + 2] = moved.z;
    }
    return points;
}

MPlug element(const MObject& node, const MObject& attribute, unsigned int index) {
    return MPlug(node, attribute).elementByLogicalIndex(index);
}

// The plug is input[0].inputGeometry: the ancestor array "input" is pinned to logical index 0.
MPlug inputGeometryPlug(const MObject& skinCluster) {
    MPlug plug(skinCluster, GeometryFilterAttributes::inputGeometry);
    plug.selectAncestorLogicalIndex(0, GeometryFilterAttributes::input);
    return plug;
}

// Undoes whatever the modifier has done and passes the failing status through.
MStatus failed(MDagModifier& modifier, const MStatus& status) {
    modifier.undoIt();
    return status;
}

// Connections and values of the bind, queued on the modifier.
void queueBind(MDagModifier& modifier, const BindSkinOptions& options,
               const std::vector<MMatrix>& bindPreMatrices, const MObject& shape,
               const MObject& original, const MObject& skinCluster) {
    // The Orig mesh's output feeds both the deformer input and originalGeometry[0].
    const MPlug originalOut(original, MeshAttributes::outMesh);
    modifier.connect(originalOut, inputGeometryPlug(skinCluster));
    modifier.connect(originalOut,
                     element(skinCluster, GeometryFilterAttributes::originalGeometry, 0));
    // Joint k goes to matrix[k] and bindPreMatrix[k], so the logical influence index is the
    // joint's position in options.joints; bindSkinWith checks that bindPreMatrices has one entry
    // per joint.
    for (unsigned int k = 0; k < options.joints.size(); ++k) {
        const MObject& joint = options.joints[k];
        modifier.connect(element(joint, BaseAttributes::worldMatrix, 0),
                         element(skinCluster, SkinClusterAttributes::matrix, k));
        MFnMatrixData matrixData;
        modifier.newPlugValue(element(skinCluster, SkinClusterAttributes::bindPreMatrix, k),
                              matrixData.create(bindPreMatrices[k]));
    }
    modifier.newPlugValueInt(MPlug(skinCluster, SkinClusterAttributes::maxInfluences),
                             options.maxInfluences);
    // The shape's inMesh is driven by the skin cluster from here on; its former data now lives in
    // the Orig mesh.
    modifier.connect(element(skinCluster, GeometryFilterAttributes::outputGeometry, 0),
                     MPlug(shape, MeshAttributes::inMesh));
}

} // namespace

MStatus bindSkinWith(MDagModifier& modifier, const BindSkinOptions& options,
                     const std::vector<MMatrix>& bindPreMatrices,
                     const std::function<void(SkinWeightStorage&)>& fillWeights,
                     MObject& skinCluster) {
    MObject shape;
    MStatus status = checkOptions(options, shape);
    if (!status)
        return status;
    if (bindPreMatrices.size() != options.joints.size())
        return invalid("one bind pre-matrix per influence is needed");
    // The shape's current mesh data is read before any edit and later set as the Orig mesh's
    // inMesh.
    const MObject geometry = MPlug(shape, MeshAttributes::inMesh).asMObject();
    const MeshDataImpl* mesh = meshDataOf(geometry);
    // A null result means inMesh holds no mesh data of this kind; empty meshes are refused too, so
    // fillWeights always sees vertices.
    if (mesh == nullptr || mesh->read().vertexCount() == 0)
        return invalid(nameOf(shape) + " has no vertices to bind");

    skinCluster = modifier.createNode("skinCluster", &status);
    if (!status)
        return failed(modifier, status);
    modifier.renameNode(skinCluster, options.name.c_str());
    // The Orig mesh is created under the shape's first parent transform, next to the shape.
    const MObject transform = MFnDagNode(shape).parent(0);
    const MObject original = modifier.createNode("mesh", transform, &status);
    if (!status)
        return failed(modifier, status);
    modifier.renameNode(original, MString((nameOf(shape) + "Orig").c_str()));
    modifier.newPlugValue(MPlug(original, MeshAttributes::inMesh), geometry);
    // Marking Orig as intermediate keeps it as a hidden source shape beside the visible one.
    modifier.newPlugValueBool(MPlug(original, BaseAttributes::intermediateObject), true);
    queueBind(modifier, options, bindPreMatrices, shape, original, skinCluster);

    // The skin cluster is new: its weights need no undo of their own (undo takes the node
    // out of the scene, redo brings it back with them).
    fillWeights(skinWeightStorage(*nodeOf(skinCluster)));

    // All queued edits run together here; on failure they are all undone.
    status = modifier.doIt();
    return status ? status : failed(modifier, status);
}

// Options are checked here as well because the shape is needed for the weight lambda before
// bindSkinWith checks them again.
MStatus bindSkin(MDagModifier& modifier, const BindSkinOptions& options, MObject& skinCluster) {
    MObject shape;
    MStatus status = checkOptions(options, shape);
    if (!status)
        return status;
    std::vector<MMatrix> bindPreMatrices;
    std::vector<BoneSegment> bones;
    // bindPreMatrix[k] is joint k's inverse world matrix now, so matrix[k] times it is identity at
    // the bind pose.
    for (const MObject& joint : options.joints) {
        MDagPath path;
        MDagPath::getAPathTo(joint, path);
        bindPreMatrices.push_back(path.inclusiveMatrixInverse());
        bones.push_back(boneOf(joint));
    }
    // The lambda runs inside bindSkinWith after the skin cluster exists and after that function
    // has confirmed the mesh data is present with vertices.
    const auto fill = [&](SkinWeightStorage& storage) {
        const MeshDataImpl* mesh = meshDataOf(MPlug(shape, MeshAttributes::inMesh).asMObject());
        computeBindWeights(worldPointsOf(shape, mesh->read()), bones,
                           static_cast<unsigned int>(options.maxInfluences), options.dropoffRate,
                           storage);
    };
    return bindSkinWith(modifier, options, bindPreMatrices, fill, skinCluster);
}

} // namespace host_detail
