#pragma once

#include <maya/MArrayBase.h>

// A growable array of double.
class MDoubleArray : public host_detail::MArrayBase<double> {
public:
    using MArrayBase::MArrayBase;
    MDoubleArray() = default;
    void copy(const MDoubleArray& source) { *this = source; }
};
