#include "core/paintcontext/MouseInfo.h"

#include "core/SelectionWeight.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshRayQuery.h"

#include <maya/M3dView.h>
#include <maya/MPoint.h>

#include <algorithm>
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

// The hierarchy over the mesh cache's triangles, built again only when the cache's positions
// or topology changed (or a ray comes from farther away than it was built for), so that mouse
// moves over an unchanged mesh cost a walk down the hierarchy.
class CachedRayQuery {
public:
    const MeshRayQuery& forCache(const MeshCache& cache, const VectorMath::Ray& ray) {
        const MeshTopology& topology = cache.getTopology();
        const Key key{cache.positionsVersion(),    cache.topologyVersion(),
                      cache.getPositions().data(), topology.triangles.data(),
                      cache.getPositions().size(), topology.triangles.size()};
        float reach = query.originReach();
        const bool stale = !query.isBuilt() || !(key == built);
        const bool tooFar = !stale && !query.covers(ray) && std::isfinite(ray.origin.x) &&
                            std::isfinite(ray.origin.y) && std::isfinite(ray.origin.z);
        if (!stale && !tooFar)
            return query;
        if (tooFar) {
            // Twice as far as this ray, so that moving the view back and forth does not
            // rebuild at every move.
            reach = 2.0F * std::max({std::fabs(ray.origin.x), std::fabs(ray.origin.y),
                                     std::fabs(ray.origin.z), reach});
        }
        query.build(cache.getPositions().data(), cache.vertexCount(), topology.triangles.data(),
                    topology.triangles.size() / 3, reach);
        built = key;
        return query;
    }

    // The mesh is gone: its hierarchy too.
    void release() {
        query.clear();
        built = Key();
    }

private:
    struct Key {
        std::uint64_t positionsVersion = 0;
        std::uint64_t topologyVersion = 0;
        const float* positions = nullptr;
        const std::uint32_t* triangles = nullptr;
        std::size_t positionCount = 0;
        std::size_t triangleIndexCount = 0;
        bool operator==(const Key& o) const {
            return positionsVersion == o.positionsVersion && topologyVersion == o.topologyVersion &&
                   positions == o.positions && triangles == o.triangles &&
                   positionCount == o.positionCount && triangleIndexCount == o.triangleIndexCount;
        }
    };

    MeshRayQuery query;
    Key built;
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
    const std::int64_t hit =
        cached.forCache(cache, ray)
            .closestIntersection(ray, u, v, selectedTriangles(selection, triangles));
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
