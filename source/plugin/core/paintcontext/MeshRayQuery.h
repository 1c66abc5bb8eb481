#pragma once

// The closest hit of a view ray on a triangle mesh, through a bounding volume hierarchy built
// once per mesh (and again when its positions change). Gives exactly what the linear scan
// VectorMath::closestIntersection gives: the same triangle (smallest t, the lower index on
// ties), u and v, from the same single-precision ray-triangle test, with the same filter.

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
    // next build or clear. positions: x, y, z per vertex; triangles: three indices each.
    void build(const float* positions, std::size_t vertexCount, const std::uint32_t* triangles,
               std::size_t triangleCount);
    void clear();
    bool isBuilt() const;

    // The triangle hit first with its u, v, or -1; the filter as in closestIntersection.
    std::int64_t closestIntersection(const VectorMath::Ray& ray, float& u, float& v,
                                     const VectorMath::TriangleFilter& filter) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
