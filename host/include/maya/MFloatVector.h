#pragma once

#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <iosfwd>

class MFloatMatrix;
class MFloatPoint;
class MVector;

// A direction in 3D, single precision. Transforms as a row vector, v * M, which ignores the
// translation row of M.
class MFloatVector {
public:
    constexpr MFloatVector() = default;
    constexpr MFloatVector(float xx, float yy, float zz = 0.0F) : x(xx), y(yy), z(zz) {}
    explicit MFloatVector(const float d[3]) : x(d[0]), y(d[1]), z(d[2]) {}
    MFloatVector(const MFloatPoint& point);
    // Narrowing from double precision is explicit.
    explicit MFloatVector(const MVector& vector);
    MFloatVector& setCast(const MVector& vector);

    // Components by index 0..2; any other index reads z.
    float operator[](unsigned int index) const;
    float& operator[](unsigned int index);
    float operator()(unsigned int index) const { return (*this)[index]; }

    MFloatVector operator+(const MFloatVector& other) const {
        return {x + other.x, y + other.y, z + other.z};
    }
    MFloatVector operator-(const MFloatVector& other) const {
        return {x - other.x, y - other.y, z - other.z};
    }
    MFloatVector operator-() const { return {-x, -y, -z}; }
    MFloatVector operator*(float scale) const { return {x * scale, y * scale, z * scale}; }
    MFloatVector operator/(float scale) const { return {x / scale, y / scale, z / scale}; }
    MFloatVector& operator+=(const MFloatVector& other);
    MFloatVector& operator-=(const MFloatVector& other);
    MFloatVector& operator*=(float scale);
    MFloatVector& operator/=(float scale);
    // Dot product.
    float operator*(const MFloatVector& other) const {
        return x * other.x + y * other.y + z * other.z;
    }
    // Cross product.
    MFloatVector operator^(const MFloatVector& other) const;
    MFloatVector operator*(const MFloatMatrix& matrix) const;
    MFloatVector& operator*=(const MFloatMatrix& matrix);

    // Exact comparison; isEquivalent compares each component within the tolerance.
    bool operator==(const MFloatVector& other) const;
    bool operator!=(const MFloatVector& other) const { return !(*this == other); }
    bool isEquivalent(const MFloatVector& other, float tolerance = kFloatEpsilon) const;

    float length() const;
    // The unit vector of the same direction; a zero vector stays zero.
    MFloatVector normal() const;
    // Fails with kInvalidParameter, leaving the vector as it is, when its length is zero.
    MStatus normalize();
    // Angle to other in radians, 0 when either is a zero vector.
    float angle(const MFloatVector& other) const;
    MStatus get(float dest[3]) const;

    static const MFloatVector zero;
    static const MFloatVector one;
    static const MFloatVector xAxis;
    static const MFloatVector yAxis;
    static const MFloatVector zAxis;
    static const MFloatVector xNegAxis;
    static const MFloatVector yNegAxis;
    static const MFloatVector zNegAxis;

    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
};

inline MFloatVector operator*(float scale, const MFloatVector& vector) {
    return vector * scale;
}
std::ostream& operator<<(std::ostream& out, const MFloatVector& vector);
