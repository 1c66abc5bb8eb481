/*
 * Registers the "camera" shape node type, a child of "shape", through a builtin installer at order
 * 35. Its initializer creates a single keyable double attribute, centerOfInterest, with default
 * 5.0, and stores it in the static handle other code reads.
 */
#include "CameraNode.h"

#include "../graph/Registry.h"

#include <maya/MFnNumericAttribute.h>
#include <maya/MPxNode.h>

namespace host_viewport {

// Holds no attribute until initializeCamera has run.
MObject CameraAttributes::centerOfInterest;

namespace {

MStatus initializeCamera() {
    MFnNumericAttribute numeric;
    CameraAttributes::centerOfInterest =
        numeric.create("centerOfInterest", "coi", MFnNumericData::kDouble, 5.0);
    numeric.setKeyable(true);
    return MPxNode::addAttribute(CameraAttributes::centerOfInterest);
}

void install(host_detail::Registry& registry) {
    host_detail::NodeTypeDefinition type;
    type.name = "camera";
    type.id = MTypeId(0x4443414d);
    type.apiType = MFn::kCamera;
    type.parentName = "shape";
    type.isShape = true;
    type.creator = [] { return new MPxNode(); };
    type.initialize = initializeCamera;
    registry.defineNodeType(type);
}

// After the mesh (30): the order only decides the registry's listing.
host_detail::BuiltinNodeTypes::Installer installer(35, install);

} // namespace

} // namespace host_viewport
