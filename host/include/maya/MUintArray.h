#pragma once

#include <maya/MArrayBase.h>

// A growable array of unsigned int.
class MUintArray : public host_detail::MArrayBase<unsigned int> {
public:
    using MArrayBase::MArrayBase;
    MUintArray() = default;
    void copy(const MUintArray& source) { *this = source; }
};
