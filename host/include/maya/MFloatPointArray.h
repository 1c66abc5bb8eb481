/*
 * Adds overloads that append, set or copy out points by their x, y, z and w components; z defaults
 * to 0 and w to 1, so an appended (1, 2) becomes the point (1, 2, 0, 1).
 */
#pragma once

#include <maya/MArrayBase.h>
#include <maya/MFloatPoint.h>

// A growable array of single precision points.
class MFloatPointArray : public host_detail::MArrayBase<MFloatPoint> {
public:
    using MArrayBase::append;
    using MArrayBase::get;
    using MArrayBase::MArrayBase;
    using MArrayBase::set;
    MFloatPointArray() = default;
    void copy(const MFloatPointArray& source) { *this = source; }

    void append(float x, float y, float z = 0.0F, float w = 1.0F) {
        append(MFloatPoint(x, y, z, w));
    }
    void set(unsigned int index, float x, float y, float z = 0.0F, float w = 1.0F) {
        // Overwrites the element already at index, so the array never grows here.
        values[index] = MFloatPoint(x, y, z, w);
    }
    // Writes x, y, z, w of every point.
    void get(float dest[][4]) const {
        // dest needs one row of four floats for each point.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i].get(dest[i]);
    }
};
