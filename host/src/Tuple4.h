#pragma once

// Algorithms shared by the double and single precision point (x, y, z, w) and vector (x, y, z)
// types, so that the two precisions cannot drift apart. Each works on any type with those
// members; the scalar type is the members' own.

#include <maya/MStatus.h>

#include <algorithm>
#include <cmath>
#include <ostream>

namespace host_detail {

// Index 3 and above reads w, as the host's points do. Const-ness follows the point.
template <typename Point>
auto& pointComponent(Point& point, unsigned int index) {
    switch (index) {
    case 0:
        return point.x;
    case 1:
        return point.y;
    case 2:
        return point.z;
    default:
        return point.w;
    }
}

// Index 2 and above reads z.
template <typename Vector>
auto& vectorComponent(Vector& vector, unsigned int index) {
    return index == 0 ? vector.x : (index == 1 ? vector.y : vector.z);
}

// Row vector times matrix, all four components.
template <typename Point, typename Matrix>
Point transformPoint(const Point& p, const Matrix& matrix) {
    const auto& m = matrix.matrix;
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2],
            p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + p.w * m[3][3]};
}

// Directions ignore the translation row.
template <typename Vector, typename Matrix>
Vector transformVector(const Vector& v, const Matrix& matrix) {
    const auto& m = matrix.matrix;
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

template <typename Point>
void cartesianize(Point& p) {
    using Scalar = decltype(p.w);
    if (p.w != Scalar(0) && p.w != Scalar(1)) {
        p.x /= p.w;
        p.y /= p.w;
        p.z /= p.w;
        p.w = Scalar(1);
    }
}

template <typename Point>
void rationalize(Point& p) {
    using Scalar = decltype(p.w);
    if (p.w != Scalar(0)) {
        p.x /= p.w;
        p.y /= p.w;
        p.z /= p.w;
    }
}

template <typename Point>
void homogenize(Point& p) {
    p.x *= p.w;
    p.y *= p.w;
    p.z *= p.w;
}

template <typename Point, typename Scalar>
bool pointsEquivalent(const Point& a, const Point& b, Scalar tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}

template <typename Vector, typename Scalar>
bool vectorsEquivalent(const Vector& a, const Vector& b, Scalar tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

template <typename Vector>
Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <typename Vector>
auto vectorLength(const Vector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A zero or non-finite length leaves the vector as it is.
template <typename Vector>
MStatus normalizeVector(Vector& v) {
    const auto length = vectorLength(v);
    if (!(length > 0))
        return MS::kInvalidParameter;
    v.x /= length;
    v.y /= length;
    v.z /= length;
    return MS::kSuccess;
}

// In [0, pi]; 0 when either vector has no length.
template <typename Vector>
auto vectorAngle(const Vector& a, const Vector& b) {
    using Scalar = decltype(a.x);
    const Scalar lengths = vectorLength(a) * vectorLength(b);
    if (!(lengths > Scalar(0)))
        return Scalar(0);
    const Scalar dot = a.x * b.x + a.y * b.y + a.z * b.z;
    return std::acos(std::clamp(dot / lengths, Scalar(-1), Scalar(1)));
}

template <typename Point>
std::ostream& writePoint(std::ostream& out, const Point& p) {
    return out << '[' << p.x << ", " << p.y << ", " << p.z << ", " << p.w << ']';
}

template <typename Vector>
std::ostream& writeVector(std::ostream& out, const Vector& v) {
    return out << '[' << v.x << ", " << v.y << ", " << v.z << ']';
}

} // namespace host_detail
