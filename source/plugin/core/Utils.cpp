/*
 * Helpers that find host objects around a skinned mesh. They search the dependency graph upstream
 * or downstream from a node or a plug, step from a transform to its shape, look up compound
 * children by name and fill selection lists. Failures come back as a null object, false or a
 * status. The only throws are the status checks inside findSkinCluster.
 */
#include "core/Utils.h"

#include "core/statusChecks.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MStringArray.h>

namespace Utils {

namespace {

// Returns the first node the walk reaches that has the type, or a null object when the walk ends
// without one.
MObject firstNodeOfType(MItDependencyGraph& walk, MFn::Type type) {
    for (; !walk.isDone(); walk.next()) {
        const MObject node = walk.currentItem();
        if (node.hasFn(type))
            return node;
    }
    return MObject();
}

} // namespace

MObject findSkinCluster(const MObject& node) {
    if (node.isNull())
        return MObject();
    // A skin cluster passed in is its own answer.
    if (node.hasFn(MFn::kSkinClusterFilter))
        return node;

    MObject start = node;
    if (node.hasFn(MFn::kTransform)) {
        MDagPath path;
        MStatus status = MDagPath::getAPathTo(node, path);
        CHECK_STATUS("dag node not found from dag path in findSkinCluster", status);
        // A transform counts only through a visible mesh shape. A transform without one, or with
        // another shape type, yields no skin cluster.
        if (!saferExtendToShape(path))
            return MObject();
        start = path.node(&status);
        CHECK_STATUS("dag node not found from dag path in findSkinCluster", status);
        if (!start.hasFn(MFn::kMesh))
            return MObject();
    }

    MStatus status;
    const MPlug inMesh = MFnDependencyNode(start).findPlug("inMesh", &status);
    // The walk starts from the mesh's input plug when the node has one, so only what feeds the
    // mesh is searched. Otherwise it starts from the node itself.
    if (status) {
        MItDependencyGraph walk(inMesh, MFn::kInvalid, MItDependencyGraph::kUpstream);
        return firstNodeOfType(walk, MFn::kSkinClusterFilter);
    }
    MItDependencyGraph walk(start, MFn::kInvalid, MItDependencyGraph::kUpstream);
    return firstNodeOfType(walk, MFn::kSkinClusterFilter);
}

bool saferExtendToShape(MDagPath& path) {
    // A path that already ends at a shape is left as it is.
    if (path.hasFn(MFn::kShape))
        return true;
    const unsigned int count = path.childCount();
    for (unsigned int i = 0; i < count; ++i) {
        const MObject child = path.child(i);
        if (!child.hasFn(MFn::kShape))
            continue;
        MStatus status;
        const MFnDagNode shape(child, &status);
        // Intermediate shapes, such as the undeformed input of a deformer, are skipped, so the
        // path reaches the displayed shape.
        if (!status || shape.isIntermediateObject())
            continue;
        // The first usable shape child decides the result; later ones are not looked at.
        return static_cast<bool>(path.push(child));
    }
    return false;
}

bool findOutputMesh(const MPlug& plug, MObject& mesh) {
    MItDependencyGraph walk(plug, MFn::kInvalid, MItDependencyGraph::kDownstream);
    // Searches downstream, so this finds a mesh that the plug feeds.
    mesh = firstNodeOfType(walk, MFn::kMesh);
    return !mesh.isNull();
}

bool findChildAttr(const MObject& compound, const MString& name, MObject& child) {
    // Reset first, so every false return leaves child null.
    child = MObject();
    MStatus status;
    const MFnCompoundAttribute compoundFn(compound, &status);
    if (!status)
        return false;
    const unsigned int count = compoundFn.numChildren();
    for (unsigned int i = 0; i < count; ++i) {
        const MObject candidate = compoundFn.child(i);
        // The first child whose name matches exactly is taken.
        if (MFnAttribute(candidate).name() == name) {
            child = candidate;
            return true;
        }
    }
    return false;
}

MStatus getSelectionFromString(const MString& text, MSelectionList& list) {
    MStringArray names;
    // Names are separated by '/'. For example, "a/b" adds a, then b.
    MStatus status = text.split('/', names);
    if (!status)
        return status;
    for (unsigned int i = 0; i < names.length(); ++i) {
        status = list.add(names[i]);
        // The first failed add stops the loop, and names added before it stay in the list.
        if (!status)
            return status;
    }
    return MS::kSuccess;
}

} // namespace Utils
