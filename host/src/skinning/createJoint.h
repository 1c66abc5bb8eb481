#pragma once

// `joint -p X Y Z`: a joint at a world position, below a parent joint (or at the top).

#include <maya/MDagModifier.h>
#include <maya/MPoint.h>

#include <string>

namespace host_detail {

struct CreateJointOptions {
    MPoint position;             // world space
    MObject parent;              // a joint (or other transform), or null for the top
    std::string name = "joint1"; // made unique
};

// Queues and runs the creation on the modifier; the joint's "translate" places it at the
// world position under its parent's current world matrix. On failure the modifier's edits
// are undone.
MStatus createJoint(MDagModifier& modifier, const CreateJointOptions& options, MObject& joint);

} // namespace host_detail
