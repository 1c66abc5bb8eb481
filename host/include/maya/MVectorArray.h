#pragma once

#include <maya/MArrayBase.h>
#include <maya/MVector.h>

// A growable array of vectors.
class MVectorArray : public host_detail::MArrayBase<MVector> {
public:
    using MArrayBase::get;
    using MArrayBase::MArrayBase;
    MVectorArray() = default;
    void copy(const MVectorArray& source) { *this = source; }

    // Writes x, y, z of every vector.
    void get(double dest[][3]) const {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i].get(dest[i]);
    }
};
