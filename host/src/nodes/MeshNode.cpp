/*
 * Registers the "mesh" shape node type, whose compute passes the inMesh data through to outMesh.
 * It also provides displayedMesh, which other code uses to reach the evaluated mesh of a node.
 */
#include "MeshNode.h"

#include "../graph/Registry.h"
#include "../mesh/MeshDataImpl.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

namespace host_detail {

MObject MeshAttributes::inMesh;
MObject MeshAttributes::outMesh;

const MeshDataImpl* displayedMesh(const MObject& meshNode, MObject& keepAlive) {
    // A node without the mesh function set yields null and an empty keepAlive.
    if (!meshNode.hasFn(MFn::kMesh)) {
        keepAlive = MObject();
        return nullptr;
    }
    // Reading the plug yields the evaluated outMesh; the MObject goes into keepAlive because the
    // returned pointer belongs to that data object.
    keepAlive = MPlug(meshNode, MeshAttributes::outMesh).asMObject();
    return meshDataOf(keepAlive);
}

namespace {

class MeshNode : public MPxNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        // Only outMesh is computed here; any other plug gets kUnknownParameter.
        if (plug != MeshAttributes::outMesh)
            return MS::kUnknownParameter;
        MDataHandle input = data.inputValue(MeshAttributes::inMesh);
        // Hands over the input's data object itself, so outMesh shares inMesh's data rather than
        // copying it.
        data.outputValue(MeshAttributes::outMesh).set(input.data());
        data.setClean(plug);
        return MS::kSuccess;
    }
};

MStatus initializeMesh() {
    MFnTypedAttribute typed;
    MeshAttributes::inMesh = typed.create("inMesh", "i", MFnData::kMesh);
    typed.setHidden(true);
    MeshAttributes::outMesh = typed.create("outMesh", "o", MFnData::kMesh);
    typed.setHidden(true);
    typed.setWritable(false);
    typed.setStorable(false);
    // Each step runs only if the previous one succeeded, and the first failing status is returned.
    MStatus status = MPxNode::addAttribute(MeshAttributes::inMesh);
    if (status)
        status = MPxNode::addAttribute(MeshAttributes::outMesh);
    if (status)
        status = MPxNode::attributeAffects(MeshAttributes::inMesh, MeshAttributes::outMesh);
    return status;
}

void install(Registry& registry) {
    NodeTypeDefinition type;
    type.name = "mesh";
    type.id = MTypeId(0x444d5348);
    type.apiType = MFn::kMesh;
    type.parentName = "shape";
    type.isShape = true;
    type.creator = [] { return new MeshNode(); };
    type.initialize = initializeMesh;
    registry.defineNodeType(type);
}

BuiltinNodeTypes::Installer installer(30, install);

} // namespace

} // namespace host_detail
