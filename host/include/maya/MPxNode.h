#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MPlug;
class MDataBlock;
class MDataHandle;

namespace host_detail {
class Node;
struct NodeAccess;
} // namespace host_detail

// Base of node types defined by plug-ins (and of the host's own node behaviours). The node
// type's static initialize function adds attributes with addAttribute and declares with
// attributeAffects which inputs make which outputs dirty; reading a dirty output calls
// compute.
class MPxNode {
public:
    // What kind of node a plug-in registers (0 = plain dependency node).
    enum Type {
        kDependNode = 0,
        kLocatorNode,
        kDeformerNode,
        kManipContainer,
        kSurfaceShape,
        kFieldNode,
        kEmitterNode,
        kSpringNode,
        kIkSolverNode,
        kHardwareShader,
        kHwShaderNode,
        kTransformNode,
        kObjectSet,
        kFluidEmitterNode,
        kImagePlaneNode,
        kParticleAttributeMapperNode,
        kCameraSetNode,
        kConstraintNode,
        kManipulatorNode,
        kMotionPathNode,
        kClientDeviceNode,
        kThreadedDeviceNode,
        kAssembly,
        kSkinCluster,
        kGeometryFilter,
        kBlendShape,
        kLast
    };

    MPxNode() = default;
    virtual ~MPxNode() = default;
    MPxNode(const MPxNode&) = delete;
    MPxNode& operator=(const MPxNode&) = delete;

    // Called once the node exists in the host (thisMObject is valid).
    virtual void postConstructor() {}
    // Computes the value of plug into the data block and marks it clean. kUnknownParameter
    // says "not mine": the host then uses what is stored.
    virtual MStatus compute(const MPlug& plug, MDataBlock& data);
    // Internal attributes: the node answers reads and takes writes itself. Returning false
    // leaves the value to the host's own storage.
    virtual bool getInternalValue(const MPlug& plug, MDataHandle& handle);
    virtual bool setInternalValue(const MPlug& plug, const MDataHandle& handle);
    // Told after a connection to or from one of the node's plugs was made or broken.
    virtual MStatus connectionMade(const MPlug& plug, const MPlug& otherPlug, bool asSrc);
    virtual MStatus connectionBroken(const MPlug& plug, const MPlug& otherPlug, bool asSrc);
    virtual Type type() const { return kDependNode; }

    MObject thisMObject() const;
    MString name() const;
    MTypeId typeId() const;
    MString typeName() const;

    // Whether the host may delete the node when it loses its last input (output) connection.
    MStatus setExistWithoutInConnections(bool flag);
    MStatus setExistWithoutOutConnections(bool flag);
    bool existWithoutInConnections(MStatus* status = nullptr) const;
    bool existWithoutOutConnections(MStatus* status = nullptr) const;

    // Only during the node type's initialize function.
    static MStatus addAttribute(const MObject& attribute);
    static MStatus attributeAffects(const MObject& whenChanges, const MObject& isAffected);

private:
    friend struct host_detail::NodeAccess;
    host_detail::Node* hostNode = nullptr;
};
