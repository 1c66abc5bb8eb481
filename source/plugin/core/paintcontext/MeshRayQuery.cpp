#include "core/paintcontext/MeshRayQuery.h"

#include "core/assertions.h"
#include "core/paintcontext/RayQueryDevice.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using VectorMath::vector;

namespace {

// How far a triangle's box is widened, relative to the largest coordinate involved (the ray
// origin's reach and the triangle's own). The single-precision ray-triangle test rounds a hit
// by a few units in the last place of those coordinates (2^-23); 2^-14 leaves a factor of
// about 500, so a triangle the test accepts always has the ray pass through its box. Only rays
// that run within a fraction of a degree of parallel to a triangle's plane and one of its
// edges can be rounded farther.
constexpr float kBoxWidening = 1.0F / 16384.0F;

// Once a hit is found, farther boxes are skipped. The ray is kept this much longer than the
// best hit so that a hit at the very same t (a tie, which the lower index wins) is still
// tested.
constexpr float kFarMargin = 1.0F / 262144.0F;

// How far a vertex may move from where its boxes were made before its triangles leave the
// hierarchy, relative to the mesh's largest extent. Rounding-level moves (a reweighted vertex
// of a posed skin) stay far inside; on a mesh of millions of triangles it is a fraction of a
// triangle, so the boxes grow little.
constexpr float kMoveMargin = 1.0F / 4096.0F;

// The overflow a query keeps before it goes stale: this share of the triangles (its linear
// pass then costs a few percent of the full scan), and never fewer than the floor.
constexpr std::size_t kOverflowShareDivisor = 32;
constexpr std::size_t kOverflowFloor = 256;

float largestCoordinate(const float* positions, std::size_t vertexCount) {
    float largest = 0.0F;
    for (std::size_t i = 0; i < 3 * vertexCount; ++i)
        largest = std::max(largest, std::fabs(positions[i]));
    return largest;
}

bool isFinite(const vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

float largestCoordinate(const vector& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// The largest side of the box around the positions; 0 when it is not finite.
float largestExtent(const float* positions, std::size_t vertexCount) {
    if (vertexCount == 0)
        return 0.0F;
    float low[3] = {positions[0], positions[1], positions[2]};
    float high[3] = {positions[0], positions[1], positions[2]};
    for (std::size_t i = 0; i < vertexCount; ++i) {
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], positions[3 * i + k]);
            high[k] = std::max(high[k], positions[3 * i + k]);
        }
    }
    const float extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    return std::isfinite(extent) ? extent : 0.0F;
}

// The arrays the hierarchy was built over, as its callbacks read them.
struct TriangleMesh {
    // Current positions: the triangles are tested there.
    const float* positions = nullptr;
    // Where the boxes were made (the positions at the last build or refit).
    const float* boxPositions = nullptr;
    std::size_t vertexCount = 0;
    const std::uint32_t* triangles = nullptr;
    std::size_t triangleCount = 0;
    // Per triangle, nonzero when it is in the overflow (tested outside the hierarchy).
    const std::uint8_t* overflowing = nullptr;
    // The largest ray origin coordinate that the widened boxes cover.
    float reach = 0.0F;
    // How far a vertex may be from its box position with its boxes still around it.
    float margin = 0.0F;

    vector corner(std::size_t triangle, int k) const {
        return vector::fromArray(positions, triangles[3 * triangle + k]);
    }
    vector boxCorner(std::size_t triangle, int k) const {
        return vector::fromArray(boxPositions, triangles[3 * triangle + k]);
    }
};

// The closest hit so far, kept in the ray's query context: (t, index) is the lexicographic
// minimum over every triangle the test accepts and the filter lets through, which is what the
// linear scan finds (it keeps the first of equal t, and it visits the triangles in index order).
struct HitSearch {
    RTCIntersectContext context; // first: Embree hands this pointer back to the callback
    const TriangleMesh* mesh;
    VectorMath::Ray ray;
    const VectorMath::TriangleFilter* filter;
    std::int64_t best = -1;
    float bestT = 0.0F;
    float bestU = 0.0F;
    float bestV = 0.0F;
};

// Tests one triangle as the linear scan does and keeps it when it comes before the best hit so
// far in (t, index) order and the filter lets it through; tells whether it was kept.
bool offerTriangle(HitSearch& search, std::size_t index) {
    const TriangleMesh& mesh = *search.mesh;
    float u = 0.0F;
    float v = 0.0F;
    float t = 0.0F;
    if (!VectorMath::rayIntersectsTriangle(search.ray, mesh.corner(index, 0), mesh.corner(index, 1),
                                           mesh.corner(index, 2), u, v, t))
        return false;
    const auto candidate = static_cast<std::int64_t>(index);
    if (search.best >= 0 && !(t < search.bestT || (t == search.bestT && candidate < search.best)))
        return false;
    if (*search.filter && !(*search.filter)(index))
        return false;
    search.best = candidate;
    search.bestT = t;
    search.bestU = u;
    search.bestV = v;
    return true;
}

void triangleBounds(const RTCBoundsFunctionArguments* args) {
    const auto* mesh = static_cast<const TriangleMesh*>(args->geometryUserPtr);
    const vector a = mesh->boxCorner(args->primID, 0);
    const vector b = mesh->boxCorner(args->primID, 1);
    const vector c = mesh->boxCorner(args->primID, 2);
    const float largest =
        std::max({largestCoordinate(a), largestCoordinate(b), largestCoordinate(c)});
    // A corner up to the margin away has coordinates up to the margin larger: its rounding
    // widening is covered as well as the move itself.
    const float widening = kBoxWidening * (mesh->reach + largest + mesh->margin) + mesh->margin;
    RTCBounds* box = args->bounds_o;
    box->lower_x = std::min({a.x, b.x, c.x}) - widening;
    box->lower_y = std::min({a.y, b.y, c.y}) - widening;
    box->lower_z = std::min({a.z, b.z, c.z}) - widening;
    box->upper_x = std::max({a.x, b.x, c.x}) + widening;
    box->upper_y = std::max({a.y, b.y, c.y}) + widening;
    box->upper_z = std::max({a.z, b.z, c.z}) + widening;
}

// Runs the linear scan's own test on one triangle whose box the ray reaches.
void intersectTriangle(const RTCIntersectFunctionNArguments* args) {
    if (args->valid[0] == 0)
        return;
    auto* search = reinterpret_cast<HitSearch*>(args->context);
    const std::size_t index = args->primID;
    const TriangleMesh& mesh = *search->mesh;
    // Tested by the overflow's pass; its box may not hold it any more.
    if (mesh.overflowing[index] != 0)
        return;
    if (!offerTriangle(*search, index))
        return;
    RTCRayN* ray = RTCRayHitN_RayN(args->rayhit, args->N);
    RTCRayN_tfar(ray, args->N, 0) = search->bestT + search->bestT * kFarMargin;
}

// Never asked: the query only looks for the closest hit.
void occludedTriangle(const RTCOccludedFunctionNArguments*) {}

} // namespace

struct MeshRayQuery::Impl {
    TriangleMesh mesh;
    std::vector<float> boxPositions;
    // Triangles around each vertex: those of vertex i are
    // vertexTriangles[firstTriangle[i] .. firstTriangle[i + 1]). Made at the first move.
    std::vector<std::uint32_t> firstTriangle;
    std::vector<std::uint32_t> vertexTriangles;
    std::vector<std::uint8_t> overflowing;
    std::vector<std::uint32_t> overflow;
    // Per vertex, nonzero once it was found beyond the margin (its triangles are in the
    // overflow).
    std::vector<std::uint8_t> away;
    std::size_t overflowLimit = 0;
    bool stale = false;
    // Null when the mesh has no triangles or the hierarchy could not be built; the linear scan
    // answers then.
    RTCScene scene = nullptr;
    // Held for the scene, which must go before its device.
    RTCDevice device = nullptr;
    unsigned int geometryId = RTC_INVALID_GEOMETRY_ID;

    ~Impl() { releaseScene(); }

    void releaseScene() {
        if (scene != nullptr)
            rtcReleaseScene(scene);
        if (device != nullptr)
            rtcReleaseDevice(device);
        scene = nullptr;
        device = nullptr;
        geometryId = RTC_INVALID_GEOMETRY_ID;
    }

    std::int64_t linearScan(const VectorMath::Ray& ray, float& u, float& v,
                            const VectorMath::TriangleFilter& filter) const {
        return VectorMath::closestIntersection(ray, mesh.positions, mesh.triangles,
                                               mesh.triangleCount, u, v, filter);
    }

    bool buildScene();
    bool refitScene();
    bool commitScene();

    // The box positions become the current ones, the overflow empty.
    void resetToCurrentPositions();
    void makeVertexTriangles();
    // Puts the vertex's triangles in the overflow when it is beyond the margin; false when
    // that makes the query stale.
    bool follow(std::uint32_t vertex);
    bool isAway(std::uint32_t vertex) const;
    // The closest hit among the overflow's triangles, as the linear scan would rank them.
    void scanOverflow(HitSearch& search) const;
};

void MeshRayQuery::Impl::resetToCurrentPositions() {
    boxPositions.assign(mesh.positions, mesh.positions + 3 * mesh.vertexCount);
    mesh.boxPositions = boxPositions.data();
    mesh.margin = kMoveMargin * largestExtent(boxPositions.data(), mesh.vertexCount);
    overflowing.assign(mesh.triangleCount, 0);
    mesh.overflowing = overflowing.data();
    overflow.clear();
    away.assign(mesh.vertexCount, 0);
    overflowLimit = std::max(kOverflowFloor, mesh.triangleCount / kOverflowShareDivisor);
    stale = false;
}

void MeshRayQuery::Impl::makeVertexTriangles() {
    firstTriangle.assign(mesh.vertexCount + 1, 0);
    const std::size_t corners = 3 * mesh.triangleCount;
    for (std::size_t i = 0; i < corners; ++i)
        ++firstTriangle[mesh.triangles[i] + 1];
    for (std::size_t v = 0; v < mesh.vertexCount; ++v)
        firstTriangle[v + 1] += firstTriangle[v];
    vertexTriangles.resize(corners);
    std::vector<std::uint32_t> next(firstTriangle.begin(), firstTriangle.end() - 1);
    for (std::size_t i = 0; i < corners; ++i)
        vertexTriangles[next[mesh.triangles[i]]++] = static_cast<std::uint32_t>(i / 3);
}

bool MeshRayQuery::Impl::isAway(std::uint32_t vertex) const {
    const float* now = mesh.positions + 3 * std::size_t(vertex);
    const float* then = boxPositions.data() + 3 * std::size_t(vertex);
    for (int k = 0; k < 3; ++k) {
        // Written so that a position that is not finite counts as away.
        if (!(std::fabs(now[k] - then[k]) <= mesh.margin))
            return true;
    }
    return false;
}

bool MeshRayQuery::Impl::follow(std::uint32_t vertex) {
    if (away[vertex] != 0 || !isAway(vertex))
        return true;
    away[vertex] = 1;
    for (std::uint32_t k = firstTriangle[vertex]; k < firstTriangle[vertex + 1]; ++k) {
        const std::uint32_t triangle = vertexTriangles[k];
        if (overflowing[triangle] != 0)
            continue;
        overflowing[triangle] = 1;
        overflow.push_back(triangle);
    }
    if (overflow.size() > overflowLimit) {
        stale = true;
        return false;
    }
    return true;
}

void MeshRayQuery::Impl::scanOverflow(HitSearch& search) const {
    for (const std::uint32_t index : overflow)
        offerTriangle(search, index);
}

bool MeshRayQuery::Impl::buildScene() {
    device = RayQueryDevice::device();
    if (device == nullptr || mesh.triangleCount == 0 ||
        mesh.triangleCount > std::numeric_limits<unsigned int>::max()) {
        device = nullptr;
        return false;
    }
    rtcRetainDevice(device);
    // Forget an error left from before, so that the check below sees this build's.
    rtcGetDeviceError(device);
    scene = rtcNewScene(device);
    if (scene == nullptr) {
        releaseScene();
        return false;
    }
    // Conservative box tests: rounding never drops a box the ray touches.
    rtcSetSceneFlags(scene, RTC_SCENE_FLAG_ROBUST);
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_LOW);
    RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_USER);
    rtcSetGeometryUserPrimitiveCount(geometry, static_cast<unsigned int>(mesh.triangleCount));
    rtcSetGeometryUserData(geometry, &mesh);
    rtcSetGeometryBoundsFunction(geometry, triangleBounds, &mesh);
    rtcSetGeometryIntersectFunction(geometry, intersectTriangle);
    rtcSetGeometryOccludedFunction(geometry, occludedTriangle);
    // Moved vertices keep the hierarchy and refit its boxes (see refit).
    rtcSetGeometryBuildQuality(geometry, RTC_BUILD_QUALITY_REFIT);
    rtcCommitGeometry(geometry);
    geometryId = rtcAttachGeometry(scene, geometry);
    rtcReleaseGeometry(geometry);
    return commitScene();
}

bool MeshRayQuery::Impl::commitScene() {
    rtcCommitScene(scene);
    if (rtcGetDeviceError(device) != RTC_ERROR_NONE) {
        releaseScene();
        return false;
    }
    return true;
}

bool MeshRayQuery::Impl::refitScene() {
    resetToCurrentPositions();
    if (scene == nullptr)
        return buildScene();
    rtcCommitGeometry(rtcGetGeometry(scene, geometryId));
    return commitScene();
}

MeshRayQuery::MeshRayQuery() = default;
MeshRayQuery::~MeshRayQuery() = default;

namespace {

float reachFor(const float* positions, std::size_t vertexCount, float originReach) {
    const float reach = std::max(originReach, largestCoordinate(positions, vertexCount));
    return std::isfinite(reach) ? reach : std::numeric_limits<float>::max();
}

} // namespace

void MeshRayQuery::build(const float* positions, std::size_t vertexCount,
                         const std::uint32_t* triangles, std::size_t triangleCount,
                         float originReach) {
    VRDL2_ASSERT(vertexCount == 0 || positions != nullptr);
    VRDL2_ASSERT(triangleCount == 0 || triangles != nullptr);
    VRDL2_ASSERT(std::all_of(triangles, triangles + 3 * triangleCount,
                             [vertexCount](std::uint32_t v) { return v < vertexCount; }));
    impl = std::make_unique<Impl>();
    TriangleMesh& mesh = impl->mesh;
    mesh.positions = positions;
    mesh.vertexCount = vertexCount;
    mesh.triangles = triangles;
    mesh.triangleCount = triangleCount;
    mesh.reach = reachFor(positions, vertexCount, originReach);
    impl->resetToCurrentPositions();
    impl->buildScene();
}

void MeshRayQuery::refit(float originReach) {
    if (impl == nullptr)
        return;
    TriangleMesh& mesh = impl->mesh;
    mesh.reach = reachFor(mesh.positions, mesh.vertexCount, originReach);
    impl->refitScene();
}

bool MeshRayQuery::followsMoves() {
    // Without a hierarchy every answer is the linear scan's: nothing to follow.
    if (impl == nullptr || impl->scene == nullptr || impl->stale)
        return false;
    if (impl->firstTriangle.empty())
        impl->makeVertexTriangles();
    return true;
}

bool MeshRayQuery::verticesMoved(const std::uint32_t* vertices, std::size_t count) {
    if (!followsMoves())
        return !isStale();
    for (std::size_t i = 0; i < count; ++i) {
        VRDL2_ASSERT(vertices[i] < impl->mesh.vertexCount);
        if (!impl->follow(vertices[i]))
            return false;
    }
    return true;
}

bool MeshRayQuery::allVerticesMoved() {
    if (!followsMoves())
        return !isStale();
    const auto count = static_cast<std::uint32_t>(impl->mesh.vertexCount);
    for (std::uint32_t v = 0; v < count; ++v) {
        if (!impl->follow(v))
            return false;
    }
    return true;
}

bool MeshRayQuery::isStale() const {
    return impl != nullptr && impl->stale;
}

std::size_t MeshRayQuery::overflowCount() const {
    return impl != nullptr ? impl->overflow.size() : 0;
}

void MeshRayQuery::clear() {
    impl.reset();
}

bool MeshRayQuery::isBuilt() const {
    return impl != nullptr;
}

float MeshRayQuery::originReach() const {
    return impl != nullptr ? impl->mesh.reach : 0.0F;
}

bool MeshRayQuery::covers(const VectorMath::Ray& ray) const {
    return impl != nullptr && impl->scene != nullptr && !impl->stale && isFinite(ray.origin) &&
           isFinite(ray.direction) && largestCoordinate(ray.origin) <= impl->mesh.reach;
}

std::int64_t MeshRayQuery::closestIntersection(const VectorMath::Ray& ray, float& u, float& v,
                                               const VectorMath::TriangleFilter& filter) const {
    if (impl == nullptr)
        return -1;
    if (!covers(ray))
        return impl->linearScan(ray, u, v, filter);

    HitSearch search;
    rtcInitIntersectContext(&search.context);
    search.mesh = &impl->mesh;
    search.ray = ray;
    search.filter = &filter;
    // The overflow first: its closest hit bounds the hierarchy's walk like any found there.
    impl->scanOverflow(search);

    RTCRayHit query{};
    query.ray.org_x = ray.origin.x;
    query.ray.org_y = ray.origin.y;
    query.ray.org_z = ray.origin.z;
    query.ray.dir_x = ray.direction.x;
    query.ray.dir_y = ray.direction.y;
    query.ray.dir_z = ray.direction.z;
    query.ray.tnear = 0.0F;
    query.ray.tfar = search.best >= 0 ? search.bestT + search.bestT * kFarMargin
                                      : std::numeric_limits<float>::infinity();
    query.ray.mask = 0xFFFFFFFFU;
    query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    query.hit.primID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(impl->scene, &search.context, &query);

    if (search.best >= 0) {
        u = search.bestU;
        v = search.bestV;
    }
    return search.best;
}
