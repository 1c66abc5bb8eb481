#pragma once

#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

#include <iosfwd>

class MFloatPoint;
class MMatrix;

// A position in homogeneous coordinates, double precision; w is 1 for an ordinary point.
// Transforms as a row vector, p * M, so the translation in row 3 of M applies.
class MPoint {
public:
    constexpr MPoint() = default;
    constexpr MPoint(double xx, double yy, double zz = 0.0, double ww = 1.0)
        : x(xx), y(yy), z(zz), w(ww) {}
    explicit MPoint(const double d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
    MPoint(const MVector& vector);
    MPoint(const MFloatPoint& point);

    // Components by index 0..3; any other index reads w.
    double operator[](unsigned int index) const;
    double& operator[](unsigned int index);
    double operator()(unsigned int index) const { return (*this)[index]; }

    MPoint operator+(const MVector& offset) const;
    MPoint operator-(const MVector& offset) const;
    MVector operator-(const MPoint& other) const;
    MPoint& operator+=(const MVector& offset);
    MPoint& operator-=(const MVector& offset);
    // Scale x, y and z; w is kept.
    MPoint operator*(double scale) const { return {x * scale, y * scale, z * scale, w}; }
    MPoint operator/(double scale) const { return {x / scale, y / scale, z / scale, w}; }
    // The full homogeneous product; the result is not cartesianized.
    MPoint operator*(const MMatrix& matrix) const;
    MPoint& operator*=(const MMatrix& matrix);

    // Exact comparison; isEquivalent compares each component within the tolerance.
    bool operator==(const MPoint& other) const;
    bool operator!=(const MPoint& other) const { return !(*this == other); }
    bool isEquivalent(const MPoint& other, double tolerance = kDoubleEpsilon) const;

    // Distance between the cartesian forms of the two points.
    double distanceTo(const MPoint& other) const;
    // (x/w, y/w, z/w, 1); a point at infinity (w = 0) is left as it is.
    MPoint& cartesianize();
    // (x/w, y/w, z/w, w); a point at infinity (w = 0) is left as it is.
    MPoint& rationalize();
    // (x*w, y*w, z*w, w).
    MPoint& homogenize();
    MStatus get(double dest[4]) const;

    static const MPoint origin;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;
};

std::ostream& operator<<(std::ostream& out, const MPoint& point);
