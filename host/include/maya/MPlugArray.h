/*
 * Plug array over the shared array base; copy replaces every element by plain assignment.
 */
#pragma once

#include <maya/MArrayBase.h>
#include <maya/MPlug.h>

// A growable array of plugs.
class MPlugArray : public host_detail::MArrayBase<MPlug> {
public:
    using MArrayBase::MArrayBase;
    MPlugArray() = default;
    void copy(const MPlugArray& source) { *this = source; }
};
