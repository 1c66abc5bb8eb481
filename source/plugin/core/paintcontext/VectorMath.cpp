/*
 * Implements the brush's geometric tests: whether a point lies in a conical frustum, and where a
 * ray hits a triangle. closestIntersection runs the triangle test over a flat array of triangle
 * indices and keeps the nearest hit that the filter allows.
 */
#include "core/paintcontext/VectorMath.h"

namespace VectorMath {

bool ConicalFrustum::contains(const vector& point, float& t) const {
    const vector rel = point - nearPoint;
    const float length = nearToFar.length();
    // A cone without depth (near and far points together) contains nothing.
    if (length < 1e-4F)
        return false;
    const vector axis = nearToFar / length;
    const float proj = rel.dot(axis);
    // Points behind the near point or past the far point are outside, however close they are to
    // the axis.
    if (proj < 0.0F || proj > length)
        return false;
    // Example: nearRadius 1, farRadius 3, axis length 10, a point 5 along the axis and 1 from it.
    // Then f = 0.5, radius = 2 and t = 0.5.
    const float f = proj / length;
    const float radius = (1.0F - f) * nearRadius + f * farRadius;
    // A cone that narrows to a point at this depth would divide by zero below.
    if (radius < 1e-4F)
        return false;
    t = (rel - axis * proj).length() / radius;
    return t <= 1.0F;
}

bool rayIntersectsTriangle(const Ray& ray, const vector& a, const vector& b, const vector& c,
                           float& u, float& v, float& t) {
    const vector e1 = b - a;
    const vector e2 = c - a;
    const vector p = ray.direction.cross(e2);
    const float det = e1.dot(p);
    // The ray runs (nearly) in the triangle's plane.
    if (det > -1e-6F && det < 1e-6F)
        return false;
    const float inv = 1.0F / det;
    const vector s = ray.origin - a;
    u = s.dot(p) * inv;
    if (u < 0.0F || u > 1.0F)
        return false;
    const vector q = s.cross(e1);
    v = ray.direction.dot(q) * inv;
    // u and v weight corners b and c; u + v above 1 lies past edge BC.
    if (v < 0.0F || u + v > 1.0F)
        return false;
    // t counts in lengths of the unnormalized direction, so on a near-to-far ray t = 1 is the far
    // point; only t > 0 is checked.
    t = e2.dot(q) * inv;
    return t > 0.0F;
}

std::int64_t closestIntersection(const Ray& ray, const float* positions,
                                 const std::uint32_t* triangles, std::size_t triangleCount,
                                 float& u, float& v, const TriangleFilter& filter) {
    // -1 means no hit yet; closestT is read only after a hit has been stored.
    std::int64_t closest = -1;
    float closestT = 0.0F;
    for (std::size_t i = 0; i < triangleCount; ++i) {
        // Each triangle takes three consecutive entries, and each entry is a vertex index into
        // positions.
        const std::uint32_t* corners = triangles + 3 * i;
        float hitU = 0.0F;
        float hitV = 0.0F;
        float hitT = 0.0F;
        if (!rayIntersectsTriangle(ray, vector::fromArray(positions, corners[0]),
                                   vector::fromArray(positions, corners[1]),
                                   vector::fromArray(positions, corners[2]), hitU, hitV, hitT))
            continue;
        // Only a strictly closer hit replaces the one found first. The filter comes last: it is
        // the dearer test and most triangles miss anyway.
        if (closest >= 0 && !(hitT < closestT))
            continue;
        if (filter && !filter(i))
            continue;
        closest = static_cast<std::int64_t>(i);
        closestT = hitT;
        u = hitU;
        v = hitV;
    }
    return closest;
}

} // namespace VectorMath
