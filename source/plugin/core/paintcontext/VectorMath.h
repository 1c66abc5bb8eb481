#pragma once

// Single-precision geometry of the brush: vectors, view rays, the cone a screen circle sweeps
// through the view, and ray-triangle hits.

#include <maya/MFloatPoint.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace VectorMath {

struct vector {
    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;

    vector() = default;
    vector(float x, float y, float z) : x(x), y(y), z(z) {}
    explicit vector(const MPoint& p)
        : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)) {}
    explicit vector(const MVector& v)
        : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}
    // The vertex at that index of an x, y, z float array (the mesh's raw points).
    static vector fromArray(const float* xyz, std::size_t index) {
        return {xyz[3 * index], xyz[3 * index + 1], xyz[3 * index + 2]};
    }

    MPoint asPoint() const { return MPoint(x, y, z); }
    MVector asVector() const { return MVector(x, y, z); }

    vector operator-(const vector& o) const { return {x - o.x, y - o.y, z - o.z}; }
    vector operator+(const vector& o) const { return {x + o.x, y + o.y, z + o.z}; }
    vector operator*(float s) const { return {x * s, y * s, z * s}; }
    vector operator/(float s) const { return {x / s, y / s, z / s}; }
    float dot(const vector& o) const { return x * o.x + y * o.y + z * o.z; }
    vector cross(const vector& o) const {
        return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
    }
    float lengthSquared() const { return dot(*this); }
    float length() const { return std::sqrt(lengthSquared()); }
    // Divided by its length (not a number for the zero vector, as the division gives).
    vector normalized() const { return *this / length(); }
};

// (B - A) x (C - A), not normalized.
inline vector normal(const vector& a, const vector& b, const vector& c) {
    return (b - a).cross(c - a);
}

// The point with barycentric coordinates (1 - u - v, u, v) in triangle A, B, C.
inline vector uvBlend(const vector& a, const vector& b, const vector& c, float u, float v) {
    return a * (1.0F - u - v) + b * u + c * v;
}

// A view ray; the direction is not normalized (near point to far point).
struct Ray {
    vector origin;
    vector direction;
};

// The volume a screen circle sweeps from the near to the far clipping plane.
struct ConicalFrustum {
    vector nearPoint;
    vector nearToFar;
    float nearRadius = 0.0F;
    float farRadius = 0.0F;

    // Whether the point lies in the cone; t receives its distance from the axis relative to the
    // cone's radius at that depth (0 on the axis, 1 on the rim).
    bool contains(const vector& point, float& t) const;
};

// Moller-Trumbore: whether the ray hits triangle A, B, C in front of its origin (t > 0), with
// the hit's barycentric u, v and ray parameter t.
bool rayIntersectsTriangle(const Ray& ray, const vector& a, const vector& b, const vector& c,
                           float& u, float& v, float& t);

// Whether a triangle (by index) may be hit; an empty filter lets every triangle be hit.
using TriangleFilter = std::function<bool(std::size_t triangle)>;

// The triangle the ray hits first (smallest t; the lower index on ties) with the hit's u, v, or
// -1 when it hits none. positions: x, y, z per vertex; triangles: three vertex indices each.
// The filter is asked only about triangles that would be hit closer than the best so far.
std::int64_t closestIntersection(const Ray& ray, const float* positions,
                                 const std::uint32_t* triangles, std::size_t triangleCount,
                                 float& u, float& v, const TriangleFilter& filter);

} // namespace VectorMath
