#pragma once

#include <maya/MArrayBase.h>
#include <maya/MFloatVector.h>

// A growable array of single precision vectors.
class MFloatVectorArray : public host_detail::MArrayBase<MFloatVector> {
public:
    using MArrayBase::get;
    using MArrayBase::MArrayBase;
    MFloatVectorArray() = default;
    void copy(const MFloatVectorArray& source) { *this = source; }

    // Writes x, y, z of every vector.
    void get(float dest[][3]) const {
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i].get(dest[i]);
    }
};
