#pragma once

#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <iosfwd>

class MFloatVector;
class MMatrix;
class MPoint;

// A direction in 3D, double precision. Transforms as a row vector, v * M, which ignores the
// translation row of M.
class MVector {
public:
    constexpr MVector() = default;
    constexpr MVector(double xx, double yy, double zz = 0.0) : x(xx), y(yy), z(zz) {}
    explicit MVector(const double d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
    MVector(const MPoint& point);
    MVector(const MFloatVector& vector);

    // Components by index 0..2; any other index reads z.
    double operator[](unsigned int index) const;
    double& operator[](unsigned int index);
    double operator()(unsigned int index) const { return (*this)[index]; }

    MVector operator+(const MVector& other) const {
        return {x + other.x, y + other.y, z + other.z};
    }
    MVector operator-(const MVector& other) const {
        return {x - other.x, y - other.y, z - other.z};
    }
    MVector operator-() const { return {-x, -y, -z}; }
    MVector operator*(double scale) const { return {x * scale, y * scale, z * scale}; }
    MVector operator/(double scale) const { return {x / scale, y / scale, z / scale}; }
    MVector& operator+=(const MVector& other);
    MVector& operator-=(const MVector& other);
    MVector& operator*=(double scale);
    MVector& operator/=(double scale);
    // Dot product.
    double operator*(const MVector& other) const { return x * other.x + y * other.y + z * other.z; }
    // Cross product.
    MVector operator^(const MVector& other) const;
    MVector operator*(const MMatrix& matrix) const;
    MVector& operator*=(const MMatrix& matrix);

    // Exact comparison; isEquivalent compares each component within the tolerance.
    bool operator==(const MVector& other) const;
    bool operator!=(const MVector& other) const { return !(*this == other); }
    bool isEquivalent(const MVector& other, double tolerance = kDoubleEpsilon) const;

    double length() const;
    // The unit vector of the same direction; a zero vector stays zero.
    MVector normal() const;
    // Fails with kInvalidParameter, leaving the vector as it is, when its length is zero.
    MStatus normalize();
    // Angle to other in radians, 0 when either is a zero vector.
    double angle(const MVector& other) const;
    MStatus get(double dest[3]) const;

    static const MVector zero;
    static const MVector one;
    static const MVector xAxis;
    static const MVector yAxis;
    static const MVector zAxis;
    static const MVector xNegAxis;
    static const MVector yNegAxis;
    static const MVector zNegAxis;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline MVector operator*(double scale, const MVector& vector) {
    return vector * scale;
}
std::ostream& operator<<(std::ostream& out, const MVector& vector);
