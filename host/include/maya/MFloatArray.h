#pragma once

#include <maya/MArrayBase.h>

// A growable array of float.
class MFloatArray : public host_detail::MArrayBase<float> {
public:
    using MArrayBase::MArrayBase;
    MFloatArray() = default;
    void copy(const MFloatArray& source) { *this = source; }
};
