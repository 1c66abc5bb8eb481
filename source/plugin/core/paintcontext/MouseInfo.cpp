#include "core/paintcontext/MouseInfo.h"

#include "core/SelectionWeight.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshRayQuery.h"

#include <maya/M3dView.h>
#include <maya/MPoint.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

using VectorMath::vector;

namespace {

// The selection weight a triangle's vertex needs for the brush to start on the triangle.
constexpr float kSelectedWeight = 0.001F;

// A window coordinate moved by a pixel count, kept within the event's 16-bit range.
short shifted(std::int16_t coordinate, std::int16_t by) {
    const int moved = int(coordinate) + int(by);
    return static_cast<short>(std::clamp(moved, int(std::numeric_limits<short>::min()),
                                         int(std::numeric_limits<short>::max())));
}

// The settings' screen radius as the frustum takes it: truncated toward zero, then to 16 bits.
std::int16_t pixelRadius(double radius) {
    if (!std::isfinite(radius))
        return 0;
    const double limit = double(std::numeric_limits<std::int32_t>::max());
    const auto truncated = static_cast<std::int32_t>(std::clamp(std::trunc(radius), -limit, limit));
    return static_cast<std::int16_t>(truncated);
}

// The hierarchy over the mesh cache's triangles: built again when the cache's topology changed,
// and kept while only its positions change. A mesh deformed at every redraw (painting a posed
// skin: every stamp moves the vertices it reweights, if only by rounding) tells the query the
// vertices that changed, from the cache's list of its last change; the few that moved beyond
// the query's margin are tested outside the hierarchy, so mouse moves cost a walk down the
// hierarchy and a short linear pass. A new mesh is scanned linearly at first (a build costs
// many scans): the hierarchy is built when the same positions are asked about a second time,
// or after a few scans of a mesh that moved in between.
//
// The query goes stale when too many vertices left their boxes, and a refit costs many linear
// scans (the more, the smaller the mesh). So a stale query answers by the linear scan and is
// refitted once those scans took as long as its last build or refit did, or once the same
// positions are asked about a second time: a mesh that keeps moving far costs at most about
// twice the scans it needs, and one that stopped costs one scan. Which path answers never
// changes the answer, only its cost.
class CachedRayQuery {
public:
    // The closest hit of the ray on the cache's triangles, as the linear scan gives it.
    std::int64_t closestIntersection(const MeshCache& cache, const VectorMath::Ray& ray, float& u,
                                     float& v, const VectorMath::TriangleFilter& filter) {
        if (const MeshRayQuery* query = forCache(cache, ray))
            return query->closestIntersection(ray, u, v, filter);
        const std::vector<std::uint32_t>& triangles = cache.getTopology().triangles;
        const double start = seconds();
        const std::int64_t hit = VectorMath::closestIntersection(
            ray, cache.getPositions().data(), triangles.data(), triangles.size() / 3, u, v, filter);
        if (query.isStale())
            staleScanSeconds += seconds() - start;
        return hit;
    }

    // The mesh is gone: its hierarchy too.
    void release() {
        query.clear();
        built = Key();
        seen = Key();
        unbuiltScans = 0;
    }

private:
    // The query to ask, or null: scan linearly this time.
    const MeshRayQuery* forCache(const MeshCache& cache, const VectorMath::Ray& ray) {
        const MeshTopology& topology = cache.getTopology();
        const Key key{cache.positionsVersion(),    cache.topologyVersion(),
                      cache.getPositions().data(), topology.triangles.data(),
                      cache.getPositions().size(), topology.triangles.size()};
        if (!query.isBuilt() || !key.sameArrays(built)) {
            // A mesh that deforms from its first move on is never asked about twice unchanged:
            // it is built for once its scans would have paid for a build.
            unbuiltScans = key.sameArrays(seen) ? unbuiltScans + 1 : 1;
            if (!(key == seen) && unbuiltScans <= kScansPerBuild) {
                seen = key;
                return nullptr;
            }
            built = key;
            unbuiltScans = 0;
            const double start = seconds();
            query.build(cache.getPositions().data(), cache.vertexCount(), topology.triangles.data(),
                        topology.triangles.size() / 3, 2.0F * originReachOf(ray));
            hierarchySeconds = seconds() - start;
            staleScanSeconds = 0.0;
            return &query;
        }

        if (key.positionsVersion != built.positionsVersion) {
            // The cache's list covers one change: the step from the version followed last.
            if (cache.lastChangesListed() && key.positionsVersion == built.positionsVersion + 1)
                query.verticesMoved(cache.lastChangedVertices().data(),
                                    cache.lastChangedVertices().size());
            else
                query.allVerticesMoved();
            built.positionsVersion = key.positionsVersion;
        }
        const float needed = originReachOf(ray);
        const bool tooFar = needed > query.originReach();
        if (query.isStale() && !tooFar && !(key == seen) && staleScanSeconds < hierarchySeconds) {
            seen = key;
            return nullptr;
        }
        if (query.isStale() || tooFar) {
            // Twice as far as this ray when it comes from beyond the reach, so that moving the
            // view back and forth does not refit at every move.
            const double start = seconds();
            query.refit(std::max(query.originReach(), 2.0F * needed));
            hierarchySeconds = seconds() - start;
            staleScanSeconds = 0.0;
        }
        return &query;
    }

    static double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    struct Key {
        std::uint64_t positionsVersion = 0;
        std::uint64_t topologyVersion = 0;
        const float* positions = nullptr;
        const std::uint32_t* triangles = nullptr;
        std::size_t positionCount = 0;
        std::size_t triangleIndexCount = 0;
        bool operator==(const Key& o) const {
            return sameArrays(o) && positionsVersion == o.positionsVersion;
        }
        // The same arrays and triangles; the positions in them may have changed.
        bool sameArrays(const Key& o) const {
            return topologyVersion == o.topologyVersion && positions == o.positions &&
                   triangles == o.triangles && positionCount == o.positionCount &&
                   triangleIndexCount == o.triangleIndexCount;
        }
    };

    // The largest coordinate of the ray's origin; 0 for one that is not finite (it is never
    // given to the hierarchy).
    static float originReachOf(const VectorMath::Ray& ray) {
        const vector& o = ray.origin;
        if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.z))
            return 0.0F;
        return std::max({std::fabs(o.x), std::fabs(o.y), std::fabs(o.z)});
    }

    // A build costs about this many linear scans (for a mesh of millions of triangles; fewer
    // for small ones, whose scans are cheap anyway).
    static constexpr int kScansPerBuild = 8;

    MeshRayQuery query;
    // Linear scans of the arrays last seen while no hierarchy was built for them.
    int unbuiltScans = 0;
    // What the last build or refit took, and the linear scans since the query went stale.
    double hierarchySeconds = 0.0;
    double staleScanSeconds = 0.0;
    Key built;
    // The mesh as last seen while not built for.
    Key seen;
};

CachedRayQuery& mouseRayQuery() {
    static CachedRayQuery query;
    return query;
}

VectorMath::TriangleFilter selectedTriangles(const SelectionWeight& selection,
                                             const std::uint32_t* triangles) {
    if (selection.allVerts())
        return {};
    return [&selection, triangles](std::size_t triangle) {
        const std::uint32_t* corners = triangles + 3 * triangle;
        const std::uint64_t weightCount = selection.weights.size;
        for (int k = 0; k < 3; ++k) {
            // Weights read for another mesh than the one painted select nothing beyond them.
            if (corners[k] < weightCount && selection.vertWeight(corners[k]) > kSelectedWeight)
                return true;
        }
        return false;
    };
}

} // namespace

VectorMath::ConicalFrustum MouseInfo::calcFrustum(std::int16_t radius) const {
    const M3dView view = M3dView::active3dView();
    MPoint nearPoint;
    MPoint farPoint;
    MPoint nearRim;
    MPoint farRim;
    view.viewToWorld(position.x, position.y, nearPoint, farPoint);
    view.viewToWorld(shifted(position.x, radius), position.y, nearRim, farRim);

    VectorMath::ConicalFrustum result;
    result.nearPoint = vector(nearPoint);
    result.nearToFar = vector(farPoint - nearPoint);
    result.nearRadius = static_cast<float>((nearPoint - nearRim).length());
    result.farRadius = static_cast<float>((farPoint - farRim).length());
    return result;
}

MouseInfo calcMouseInfo(EventPosition position, const PaintModeSettings& settings,
                        const SelectionWeight& selection) {
    MouseInfo info;
    info.position = position;
    info.frustum = info.calcFrustum(pixelRadius(settings.brushRadiusScreen));

    CachedRayQuery& cached = mouseRayQuery();
    const MeshCache& cache = MeshCache::current();
    if (!cache.hasPositions()) {
        cached.release();
        return info;
    }

    const VectorMath::Ray ray{info.frustum.nearPoint, info.frustum.nearToFar};
    const std::vector<float>& positions = cache.getPositions();
    const std::uint32_t* triangles = cache.getTopology().triangles.data();
    float u = 0.0F;
    float v = 0.0F;
    const VectorMath::TriangleFilter filter = selectedTriangles(selection, triangles);
    const std::int64_t hit = cached.closestIntersection(cache, ray, u, v, filter);
    info.hit = hit >= 0;
    if (!info.hit)
        return info;

    const std::uint32_t* corners = triangles + 3 * hit;
    std::copy(corners, corners + 3, info.triangle);
    info.u = u;
    info.v = v;
    const vector a = vector::fromArray(positions.data(), corners[0]);
    const vector b = vector::fromArray(positions.data(), corners[1]);
    const vector c = vector::fromArray(positions.data(), corners[2]);
    info.hitPoint = VectorMath::uvBlend(a, b, c, u, v);
    info.normal = VectorMath::normal(a, b, c).normalized();
    return info;
}
