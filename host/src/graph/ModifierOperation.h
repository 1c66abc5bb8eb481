#pragma once

// One edit of an MDGModifier: carried out by doIt, reverted exactly by undoIt. An operation
// keeps whatever it needs to revert (nodes taken out of the scene stay alive in it).

#include <maya/MStatus.h>

namespace host_detail {

class ModifierOperation {
public:
    virtual ~ModifierOperation() = default;
    virtual MStatus doIt() = 0;
    virtual void undoIt() = 0;
};

} // namespace host_detail
