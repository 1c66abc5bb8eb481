#pragma once

// The "joint" node type: a transform with the labelling attributes skinning tools read:
// "side" (0 centre, 1 left, 2 right, 3 none), "type" (18 = other, named by "otherType").

#include <maya/MObject.h>

namespace host_detail {

struct JointAttributes {
    static MObject side;
    static MObject type;
    static MObject otherType;
};

} // namespace host_detail
