/*
 * Creates the attributes of the abstract "geometryFilter" node type into the static
 * GeometryFilterAttributes members and registers the type. Registration happens through a static
 * Installer object that hands install to BuiltinNodeTypes; the registry then calls
 * initializeGeometryFilter to create and add the attributes.
 */
#include "GeometryFilterNode.h"

#include "../graph/Registry.h"

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPxNode.h>

namespace host_detail {

MObject GeometryFilterAttributes::input;
MObject GeometryFilterAttributes::inputGeometry;
MObject GeometryFilterAttributes::groupId;
MObject GeometryFilterAttributes::outputGeometry;
MObject GeometryFilterAttributes::originalGeometry;
MObject GeometryFilterAttributes::envelope;

namespace {

MStatus initializeGeometryFilter() {
    using A = GeometryFilterAttributes;
    MFnTypedAttribute typed;
    // typed is reused: each setter applies to the attribute it created most recently, so these
    // settings must follow their own create call.
    A::inputGeometry = typed.create("inputGeometry", "ig", MFnData::kMesh);
    typed.setStorable(false);
    MFnNumericAttribute numeric;
    A::groupId = numeric.create("groupId", "gi", MFnNumericData::kInt, 0);
    MFnCompoundAttribute compound;
    A::input = compound.create("input", "ip");
    compound.addChild(A::inputGeometry);
    compound.addChild(A::groupId);
    // input is an array of compounds, so each element pairs one geometry with its groupId.
    compound.setArray(true);
    compound.setHidden(true);

    A::outputGeometry = typed.create("outputGeometry", "og", MFnData::kMesh);
    typed.setArray(true);
    typed.setWritable(false);
    typed.setStorable(false);
    typed.setHidden(true);
    A::originalGeometry = typed.create("originalGeometry", "orggeom", MFnData::kMesh);
    typed.setArray(true);
    typed.setStorable(false);
    typed.setHidden(true);

    A::envelope = numeric.create("envelope", "en", MFnNumericData::kFloat, 1.0);
    numeric.setKeyable(true);
    numeric.setMin(0.0);
    numeric.setMax(1.0);

    // Only the top-level attributes are added; inputGeometry and groupId come in as children of
    // input.
    for (const MObject* attribute :
         {&A::input, &A::outputGeometry, &A::originalGeometry, &A::envelope}) {
        const MStatus status = MPxNode::addAttribute(*attribute);
        if (!status)
            return status;
    }
    // Changes to any input element or to envelope mark outputGeometry dirty.
    MPxNode::attributeAffects(A::input, A::outputGeometry);
    MPxNode::attributeAffects(A::envelope, A::outputGeometry);
    return MS::kSuccess;
}

void install(Registry& registry) {
    NodeTypeDefinition type;
    type.name = "geometryFilter";
    type.id = MTypeId(0x4746494c);
    type.apiType = MFn::kGeometryFilt;
    type.parentName = "dependNode";
    // The type is marked abstract and sets no creator.
    type.isAbstract = true;
    type.initialize = initializeGeometryFilter;
    registry.defineNodeType(type);
}

BuiltinNodeTypes::Installer installer(40, install);

} // namespace

} // namespace host_detail
