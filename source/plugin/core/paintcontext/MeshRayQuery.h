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
//
// A deforming mesh (a skin painted while posed: every stamp moves the vertices it reweights a
// little) keeps its hierarchy. The boxes are made for the positions of the last build or
// refit, kept in a copy, and widened by a movement margin as well; the triangles are always
// tested at the current positions. A vertex that moved less than the margin keeps every box
// around its triangles; the triangles of one that moved farther join an overflow set, which
// the hierarchy skips and a linear pass tests, the two closest hits merged in the same
// (t, index) order. When the overflow outgrows its bound the query is stale: it answers by the
// linear scan until the next refit.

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

    // (Re)builds the hierarchy over these arrays, which must stay alive until the next build or
    // clear; the triangles must stay unchanged, and every change of a position must be told
    // (verticesMoved, allVerticesMoved or refit) before the next query. positions: x, y, z per
    // vertex; triangles: three indices each, every one below vertexCount. originReach: the
    // largest coordinate (absolute value) of the ray origins to answer through the hierarchy;
    // it is at least the mesh's own largest coordinate.
    void build(const float* positions, std::size_t vertexCount, const std::uint32_t* triangles,
               std::size_t triangleCount, float originReach = 0.0F);
    // The positions of the last build changed in place (the same arrays and triangles), or the
    // reach must grow: the library refits the hierarchy's boxes to the current positions (for
    // these callback-bounded triangles that costs about as much as a build), and the overflow
    // is emptied.
    void refit(float originReach = 0.0F);
    // These vertices (indices below the vertex count, repeats allowed) may have moved in place
    // since the last call: those beyond the margin put their triangles in the overflow.
    // Answers whether the query still goes through its hierarchy (false: stale, refit due).
    bool verticesMoved(const std::uint32_t* vertices, std::size_t count);
    // The same for vertices that may all have moved (compares every one).
    bool allVerticesMoved();
    // Whether the overflow outgrew its bound: the answers come from the linear scan.
    bool isStale() const;
    // Triangles in the overflow.
    std::size_t overflowCount() const;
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
    // Whether moves are followed (a hierarchy that is not stale), with the triangles around
    // each vertex made at the first move.
    bool followsMoves();

    struct Impl;
    std::unique_ptr<Impl> impl;
};
