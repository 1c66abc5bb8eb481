#pragma once

#include <maya/MFloatVector.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <iosfwd>

class MFloatMatrix;
class MPoint;

// A position in homogeneous coordinates, single precision; w is 1 for an ordinary point.
// Transforms as a row vector, p * M, so the translation in row 3 of M applies.
class MFloatPoint {
public:
    constexpr MFloatPoint() = default;
    constexpr MFloatPoint(float xx, float yy, float zz = 0.0F, float ww = 1.0F)
        : x(xx), y(yy), z(zz), w(ww) {}
    explicit MFloatPoint(const float d[4]) : x(d[0]), y(d[1]), z(d[2]), w(d[3]) {}
    MFloatPoint(const MFloatVector& vector);
    // Narrowing from double precision is explicit.
    explicit MFloatPoint(const MPoint& point);
    MFloatPoint& setCast(const MPoint& point);

    // Components by index 0..3; any other index reads w.
    float operator[](unsigned int index) const;
    float& operator[](unsigned int index);
    float operator()(unsigned int index) const { return (*this)[index]; }

    MFloatPoint operator+(const MFloatVector& offset) const;
    MFloatPoint operator-(const MFloatVector& offset) const;
    MFloatVector operator-(const MFloatPoint& other) const;
    MFloatPoint& operator+=(const MFloatVector& offset);
    MFloatPoint& operator-=(const MFloatVector& offset);
    // Scale x, y and z; w is kept.
    MFloatPoint operator*(float scale) const { return {x * scale, y * scale, z * scale, w}; }
    MFloatPoint operator/(float scale) const { return {x / scale, y / scale, z / scale, w}; }
    // The full homogeneous product; the result is not cartesianized.
    MFloatPoint operator*(const MFloatMatrix& matrix) const;
    MFloatPoint& operator*=(const MFloatMatrix& matrix);

    // Exact comparison; isEquivalent compares each component within the tolerance.
    bool operator==(const MFloatPoint& other) const;
    bool operator!=(const MFloatPoint& other) const { return !(*this == other); }
    bool isEquivalent(const MFloatPoint& other, float tolerance = kFloatEpsilon) const;

    // Distance between the cartesian forms of the two points.
    float distanceTo(const MFloatPoint& other) const;
    // (x/w, y/w, z/w, 1); a point at infinity (w = 0) is left as it is.
    MFloatPoint& cartesianize();
    // (x/w, y/w, z/w, w); a point at infinity (w = 0) is left as it is.
    MFloatPoint& rationalize();
    // (x*w, y*w, z*w, w).
    MFloatPoint& homogenize();
    MStatus get(float dest[4]) const;

    static const MFloatPoint origin;

    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
    float w = 1.0F;
};

std::ostream& operator<<(std::ostream& out, const MFloatPoint& point);
