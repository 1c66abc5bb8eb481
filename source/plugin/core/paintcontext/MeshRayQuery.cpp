#include "core/paintcontext/MeshRayQuery.h"

#include "core/assertions.h"
#include "core/paintcontext/RayQueryDevice.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <limits>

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

// The arrays the hierarchy was built over, as its callbacks read them.
struct TriangleMesh {
    const float* positions = nullptr;
    std::size_t vertexCount = 0;
    const std::uint32_t* triangles = nullptr;
    std::size_t triangleCount = 0;
    // The largest ray origin coordinate that the widened boxes cover.
    float reach = 0.0F;

    vector corner(std::size_t triangle, int k) const {
        return vector::fromArray(positions, triangles[3 * triangle + k]);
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

void triangleBounds(const RTCBoundsFunctionArguments* args) {
    const auto* mesh = static_cast<const TriangleMesh*>(args->geometryUserPtr);
    const vector a = mesh->corner(args->primID, 0);
    const vector b = mesh->corner(args->primID, 1);
    const vector c = mesh->corner(args->primID, 2);
    const float largest =
        std::max({largestCoordinate(a), largestCoordinate(b), largestCoordinate(c)});
    const float widening = kBoxWidening * (mesh->reach + largest);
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
    float u = 0.0F;
    float v = 0.0F;
    float t = 0.0F;
    if (!VectorMath::rayIntersectsTriangle(search->ray, mesh.corner(index, 0),
                                           mesh.corner(index, 1), mesh.corner(index, 2), u, v, t))
        return;
    const auto candidate = static_cast<std::int64_t>(index);
    if (search->best >= 0 &&
        !(t < search->bestT || (t == search->bestT && candidate < search->best)))
        return;
    if (*search->filter && !(*search->filter)(index))
        return;
    search->best = candidate;
    search->bestT = t;
    search->bestU = u;
    search->bestV = v;
    RTCRayN* ray = RTCRayHitN_RayN(args->rayhit, args->N);
    RTCRayN_tfar(ray, args->N, 0) = t + t * kFarMargin;
}

// Never asked: the query only looks for the closest hit.
void occludedTriangle(const RTCOccludedFunctionNArguments*) {}

} // namespace

struct MeshRayQuery::Impl {
    TriangleMesh mesh;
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
};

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
    impl->buildScene();
}

void MeshRayQuery::refit(float originReach) {
    if (impl == nullptr)
        return;
    TriangleMesh& mesh = impl->mesh;
    mesh.reach = reachFor(mesh.positions, mesh.vertexCount, originReach);
    impl->refitScene();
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
    return impl != nullptr && impl->scene != nullptr && isFinite(ray.origin) &&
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

    RTCRayHit query{};
    query.ray.org_x = ray.origin.x;
    query.ray.org_y = ray.origin.y;
    query.ray.org_z = ray.origin.z;
    query.ray.dir_x = ray.direction.x;
    query.ray.dir_y = ray.direction.y;
    query.ray.dir_z = ray.direction.z;
    query.ray.tnear = 0.0F;
    query.ray.tfar = std::numeric_limits<float>::infinity();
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
