#pragma once

// The closest hit of a view ray on a triangle mesh, through a bounding volume hierarchy built
// once per mesh (and again when its positions change). Gives exactly what the linear scan
// VectorMath::closestIntersection gives: the same triangle (smallest t, the lower index on
// ties), u and v, from the same single-precision ray-triangle test, with the same filter.
//
// The hierarchy only decides which triangles are tested. Its boxes are widened by more than
// the rounding of the ray-triangle test can move a hit, for rays whose origin lies within the
// reach the query was built for; a ray from farther away (or one that is not finite) is
// answered by the linear scan, so the answer never depends on the hierarchy.

#include "core/paintcontext/VectorMath.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class MeshRayQuery {
public:
    MeshRayQuery();
    ~MeshRayQuery();
    MeshRayQuery(const MeshRayQuery&) = delete;
    MeshRayQuery& operator=(const MeshRayQuery&) = delete;

    // (Re)builds the hierarchy over these arrays, which must stay alive and unchanged until the
    // next build or clear. positions: x, y, z per vertex; triangles: three indices each, every
    // one below vertexCount. originReach: the largest coordinate (absolute value) of the ray
    // origins to answer through the hierarchy; it is at least the mesh's own largest coordinate.
    void build(const float* positions, std::size_t vertexCount, const std::uint32_t* triangles,
               std::size_t triangleCount, float originReach = 0.0F);
    // The positions of the last build changed in place (the same arrays and triangles), or the
    // reach must grow: the library refits the hierarchy's boxes (for these callback-bounded
    // triangles that costs about as much as a build).
    void refit(float originReach = 0.0F);
    void clear();
    bool isBuilt() const;

    // Whether the hierarchy answers this ray (the others take the linear scan).
    bool covers(const VectorMath::Ray& ray) const;
    // The reach the query was built for.
    float originReach() const;

    // The triangle hit first with its u, v, or -1; the filter as in closestIntersection.
    std::int64_t closestIntersection(const VectorMath::Ray& ray, float& u, float& v,
                                     const VectorMath::TriangleFilter& filter) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
