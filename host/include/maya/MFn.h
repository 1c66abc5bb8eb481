#pragma once

// Kinds of objects behind host handles (MObject). Each kind has one more general kind, so
// hasFn answers "is this a ..." questions: a joint is also a transform, a DAG node and a
// dependency node.
class MFn {
public:
    enum Type {
        kInvalid = 0,
        kBase,
        kNamedObject,
        // Nodes.
        kDependencyNode,
        kDagNode,
        kWorld,
        kTransform,
        kJoint,
        kShape,
        kSurface,
        kMesh,
        kLocator,
        kGeometryFilt,
        kWeightGeometryFilt,
        kSkinClusterFilter,
        kPluginDependNode,
        kPluginDeformerNode,
        kPluginShape,
        kPluginLocatorNode,
        kCamera,
        // Attributes.
        kAttribute,
        kNumericAttribute,
        kCompoundAttribute,
        kAttribute2Double,
        kAttribute2Float,
        kAttribute2Int,
        kAttribute3Double,
        kAttribute3Float,
        kAttribute3Int,
        kTypedAttribute,
        kMatrixAttribute,
        kMessageAttribute,
        // Data.
        kData,
        kNumericData,
        kStringData,
        kMatrixData,
        kPluginData,
        kGeometryData,
        kMeshData,
        kDoubleArrayData,
        kIntArrayData,
        kPointArrayData,
        kVectorArrayData,
        kStringArrayData,
        kComponentListData,
        // Components.
        kComponent,
        kSingleIndexedComponent,
        // Mesh components carry the numbers plug-ins compare component types with.
        kMeshEdgeComponent = 547,
        kMeshPolygonComponent = 548,
        kMeshVertComponent = 550,
        // A loaded plug-in.
        kPlugin,
        kLast
    };
};

namespace host_detail {
// The more general kind of a kind; kBase and kInvalid have none (kInvalid is returned).
MFn::Type parentKind(MFn::Type type);
// True when type is kind or a more special kind of it.
bool isKindOf(MFn::Type type, MFn::Type kind);
// The kind's name as the host prints it ("kMesh").
const char* kindName(MFn::Type type);
} // namespace host_detail
