#pragma once

#include <maya/MArrayBase.h>

// A growable array of int.
class MIntArray : public host_detail::MArrayBase<int> {
public:
    using MArrayBase::MArrayBase;
    MIntArray() = default;
    void copy(const MIntArray& source) { *this = source; }
};
