/*
 * Registers the "joint" node type as a child of "transform", built through makeTransformBehaviour,
 * and adds three labelling attributes that are created once into the static JointAttributes
 * members.
 */
#include "JointNode.h"

#include "../graph/DataImpl.h"
#include "../graph/Registry.h"

#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>

namespace host_detail {

MObject JointAttributes::side;
MObject JointAttributes::type;
MObject JointAttributes::otherType;

MPxNode* makeTransformBehaviour();

namespace {

MStatus initializeJoint() {
    MFnNumericAttribute numeric;
    JointAttributes::side = numeric.create("side", "sd", MFnNumericData::kInt, 0);
    JointAttributes::type = numeric.create("type", "typ", MFnNumericData::kInt, 0);
    MFnTypedAttribute typed;
    JointAttributes::otherType =
        typed.create("otherType", "otp", MFnData::kString, makeStringData(MString()));
    // The attributes are added in order; the first failing status is returned and the ones after
    // it are not added.
    for (const MObject* attribute :
         {&JointAttributes::side, &JointAttributes::type, &JointAttributes::otherType}) {
        const MStatus status = MPxNode::addAttribute(*attribute);
        if (!status)
            return status;
    }
    return MS::kSuccess;
}

void install(Registry& registry) {
    NodeTypeDefinition definition;
    definition.name = "joint";
    definition.id = MTypeId(0x4a4f494e);
    definition.apiType = MFn::kJoint;
    definition.parentName = "transform";
    definition.creator = makeTransformBehaviour;
    definition.initialize = initializeJoint;
    registry.defineNodeType(definition);
}

BuiltinNodeTypes::Installer installer(20, install);

} // namespace

} // namespace host_detail
