/*
 * Point array over the shared array base that adds component overloads of append, set and get; the
 * using-declarations keep the base overloads visible beside them.
 */
#pragma once

#include <maya/MArrayBase.h>
#include <maya/MPoint.h>

// A growable array of points.
class MPointArray : public host_detail::MArrayBase<MPoint> {
public:
    using MArrayBase::append;
    using MArrayBase::get;
    using MArrayBase::MArrayBase;
    using MArrayBase::set;
    MPointArray() = default;
    void copy(const MPointArray& source) { *this = source; }

    void append(double x, double y, double z = 0.0, double w = 1.0) { append(MPoint(x, y, z, w)); }
    void set(unsigned int index, double x, double y, double z = 0.0, double w = 1.0) {
        values[index] = MPoint(x, y, z, w);
    }
    // Writes x, y, z, w of every point.
    void get(double dest[][4]) const {
        // dest needs at least one row of four doubles per point.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i].get(dest[i]);
    }
};
