/*
 * Describes the MFn type hierarchy as a table that gives each type its parent type and its
 * printable name, and answers parent, kind-of and name queries from that table. info is the single
 * switch that the three public functions read. isKindOf climbs the parent chain one step at a time
 * until it reaches kInvalid.
 */
#include <maya/MFn.h>

namespace host_detail {
namespace {

// One table row: the type's direct parent and its enumerator name as a string literal.
struct KindInfo {
    MFn::Type parent;
    const char* name;
};

// kInvalid is its own parent and kBase's parent is kInvalid, so every listed chain ends at
// kInvalid; a type added with a parent cycle would make isKindOf loop forever.
KindInfo info(MFn::Type type) {
    switch (type) {
    case MFn::kInvalid:
        return {MFn::kInvalid, "kInvalid"};
    case MFn::kBase:
        return {MFn::kInvalid, "kBase"};
    case MFn::kNamedObject:
        return {MFn::kBase, "kNamedObject"};
    case MFn::kDependencyNode:
        return {MFn::kNamedObject, "kDependencyNode"};
    case MFn::kDagNode:
        return {MFn::kDependencyNode, "kDagNode"};
    case MFn::kWorld:
        return {MFn::kDagNode, "kWorld"};
    case MFn::kTransform:
        return {MFn::kDagNode, "kTransform"};
    case MFn::kJoint:
        return {MFn::kTransform, "kJoint"};
    case MFn::kShape:
        return {MFn::kDagNode, "kShape"};
    case MFn::kSurface:
        return {MFn::kShape, "kSurface"};
    case MFn::kMesh:
        return {MFn::kSurface, "kMesh"};
    case MFn::kLocator:
        return {MFn::kShape, "kLocator"};
    case MFn::kGeometryFilt:
        return {MFn::kDependencyNode, "kGeometryFilt"};
    case MFn::kWeightGeometryFilt:
        return {MFn::kGeometryFilt, "kWeightGeometryFilt"};
    case MFn::kSkinClusterFilter:
        return {MFn::kGeometryFilt, "kSkinClusterFilter"};
    case MFn::kPluginDependNode:
        return {MFn::kDependencyNode, "kPluginDependNode"};
    // Plug-in deformers sit directly under kGeometryFilt, beside kWeightGeometryFilt, so they
    // match kGeometryFilt queries but not kWeightGeometryFilt ones.
    case MFn::kPluginDeformerNode:
        return {MFn::kGeometryFilt, "kPluginDeformerNode"};
    case MFn::kPluginShape:
        return {MFn::kShape, "kPluginShape"};
    case MFn::kPluginLocatorNode:
        return {MFn::kLocator, "kPluginLocatorNode"};
    case MFn::kCamera:
        return {MFn::kShape, "kCamera"};
    case MFn::kAttribute:
        return {MFn::kBase, "kAttribute"};
    case MFn::kNumericAttribute:
        return {MFn::kAttribute, "kNumericAttribute"};
    case MFn::kCompoundAttribute:
        return {MFn::kAttribute, "kCompoundAttribute"};
    case MFn::kAttribute2Double:
        return {MFn::kCompoundAttribute, "kAttribute2Double"};
    case MFn::kAttribute2Float:
        return {MFn::kCompoundAttribute, "kAttribute2Float"};
    case MFn::kAttribute2Int:
        return {MFn::kCompoundAttribute, "kAttribute2Int"};
    case MFn::kAttribute3Double:
        return {MFn::kCompoundAttribute, "kAttribute3Double"};
    case MFn::kAttribute3Float:
        return {MFn::kCompoundAttribute, "kAttribute3Float"};
    case MFn::kAttribute3Int:
        return {MFn::kCompoundAttribute, "kAttribute3Int"};
    case MFn::kTypedAttribute:
        return {MFn::kAttribute, "kTypedAttribute"};
    case MFn::kMatrixAttribute:
        return {MFn::kAttribute, "kMatrixAttribute"};
    case MFn::kMessageAttribute:
        return {MFn::kAttribute, "kMessageAttribute"};
    case MFn::kData:
        return {MFn::kBase, "kData"};
    case MFn::kNumericData:
        return {MFn::kData, "kNumericData"};
    case MFn::kStringData:
        return {MFn::kData, "kStringData"};
    case MFn::kMatrixData:
        return {MFn::kData, "kMatrixData"};
    case MFn::kPluginData:
        return {MFn::kData, "kPluginData"};
    case MFn::kGeometryData:
        return {MFn::kData, "kGeometryData"};
    case MFn::kMeshData:
        return {MFn::kGeometryData, "kMeshData"};
    case MFn::kDoubleArrayData:
        return {MFn::kData, "kDoubleArrayData"};
    case MFn::kIntArrayData:
        return {MFn::kData, "kIntArrayData"};
    case MFn::kPointArrayData:
        return {MFn::kData, "kPointArrayData"};
    case MFn::kVectorArrayData:
        return {MFn::kData, "kVectorArrayData"};
    case MFn::kStringArrayData:
        return {MFn::kData, "kStringArrayData"};
    case MFn::kComponentListData:
        return {MFn::kData, "kComponentListData"};
    case MFn::kComponent:
        return {MFn::kBase, "kComponent"};
    case MFn::kSingleIndexedComponent:
        return {MFn::kComponent, "kSingleIndexedComponent"};
    case MFn::kMeshVertComponent:
        return {MFn::kSingleIndexedComponent, "kMeshVertComponent"};
    case MFn::kMeshEdgeComponent:
        return {MFn::kSingleIndexedComponent, "kMeshEdgeComponent"};
    case MFn::kMeshPolygonComponent:
        return {MFn::kSingleIndexedComponent, "kMeshPolygonComponent"};
    case MFn::kPlugin:
        return {MFn::kBase, "kPlugin"};
    // kLast, and any value not listed, leaves the switch and gets the kInvalid entry below.
    case MFn::kLast:
        break;
    }
    return {MFn::kInvalid, "kInvalid"};
}

} // namespace

// Unknown types report kInvalid as their parent.
MFn::Type parentKind(MFn::Type type) {
    return info(type).parent;
}

// Asking whether something is kInvalid always answers false, even for kInvalid itself.
bool isKindOf(MFn::Type type, MFn::Type kind) {
    if (kind == MFn::kInvalid)
        return false;
    // Walks from the type up through its parents, e.g. kMesh checks kMesh, kSurface, kShape,
    // kDagNode, kDependencyNode, kNamedObject and kBase, then stops at kInvalid, so
    // isKindOf(kMesh, kShape) is true.
    for (MFn::Type t = type; t != MFn::kInvalid; t = parentKind(t)) {
        if (t == kind)
            return true;
    }
    return false;
}

// Unknown types report the name "kInvalid"; the pointer is a string literal and needs no freeing.
const char* kindName(MFn::Type type) {
    return info(type).name;
}

} // namespace host_detail
