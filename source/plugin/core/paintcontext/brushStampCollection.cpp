#include "core/paintcontext/brushStampCollection.h"

#include "core/SelectionWeight.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/parallelSlices.h"
#include "core/vertexrange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using VectorMath::vector;

namespace {

constexpr float MIN_OPACITY = 1e-6F;

// 0 at 0, 1 at 1, along half a cosine wave.
double remapOnCos(double x) {
    const double pi = 3.141592653589793;
    return std::cos(pi * x) * -0.5 + 0.5;
}

// The weights of the soft selection, or null when the whole mesh counts fully; with the number
// of vertices they cover.
const float* selectionWeights(const SelectionWeight& selection, std::size_t& covered) {
    if (selection.allVerts())
        return nullptr;
    covered = static_cast<std::size_t>(selection.weights.size);
    return selection.weights.get();
}

// Raises both cache entries of the vertex; true when either rose.
bool raiseCache(StrokeCache& cache, std::size_t vertex, float value, float opacity) {
    bool rose = false;
    if (cache.strokeValue[vertex] < value) {
        cache.strokeValue[vertex] = value;
        rose = true;
    }
    if (cache.strokeOpacity[vertex] < opacity) {
        cache.strokeOpacity[vertex] = opacity;
        rose = true;
    }
    return rose;
}

// ---- screen projection

// The cone test of ConicalFrustum::contains with what does not depend on the point worked out
// once per stamp. Every per-point operation of `contains` is the same, in the same order and
// precision, so both tests agree on every point, rim included.
struct PreparedCone {
    vector nearPoint;
    vector axis;
    float length = 0.0F;
    float nearRadius = 0.0F;
    float farRadius = 0.0F;
    // For the quick test: 1 / length, and how far its radius may be off the exact one.
    float inverseLength = 0.0F;
    float radiusMargin = 0.0F;

    explicit PreparedCone(const VectorMath::ConicalFrustum& frustum)
        : nearPoint(frustum.nearPoint), length(frustum.nearToFar.length()),
          nearRadius(frustum.nearRadius), farRadius(frustum.farRadius) {
        if (isEmpty())
            return;
        axis = frustum.nearToFar / length;
        inverseLength = 1.0F / length;
        // The quick test's depth fraction and radius differ from the exact ones by a few units
        // in the last place of the radii; ten times that keeps it on the safe side.
        radiusMargin = 1e-5F * (std::fabs(nearRadius) + std::fabs(farRadius));
    }

    // Contains nothing: near and far points together.
    bool isEmpty() const { return !(length >= 1e-4F); }

    bool contains(const vector& point, float& t) const {
        const vector rel = point - nearPoint;
        const float proj = rel.dot(axis);
        if (proj < 0.0F || proj > length)
            return false;
        const float f = proj / length;
        const float radius = (1.0F - f) * nearRadius + f * farRadius;
        if (radius < 1e-4F)
            return false;
        t = (rel - axis * proj).length() / radius;
        return t <= 1.0F;
    }

    // False only for points `contains` rejects: no division, no square root and no branch, so
    // that the compiler can test several points at once. The squared distance is the one
    // `contains` computes; the radius bound is at least its radius, and the factor 1.001 covers
    // the rounding of its square root and division.
    bool mayContain(const float* xyz) const {
        const float x = xyz[0] - nearPoint.x;
        const float y = xyz[1] - nearPoint.y;
        const float z = xyz[2] - nearPoint.z;
        const float proj = x * axis.x + y * axis.y + z * axis.z;
        const float dx = x - axis.x * proj;
        const float dy = y - axis.y * proj;
        const float dz = z - axis.z * proj;
        const float squaredDistance = dx * dx + dy * dy + dz * dz;
        const float f = proj * inverseLength;
        const float radiusBound = nearRadius + f * (farRadius - nearRadius) + radiusMargin;
        return (proj >= 0.0F) & (proj <= length) &
               (squaredDistance <= radiusBound * radiusBound * 1.001F);
    }
};

// What every slice of one screen stamp reads.
struct ScreenStamp {
    PreparedCone cone;
    const float* positions;
    const float* selection;
    std::size_t selectionCount;
    float opacity;
    float intensity;
    std::int32_t shape;
    StrokeCache* cache;
};

// The exact test and the painting of one vertex the quick test let through.
void paintScreenVertex(const ScreenStamp& stamp, std::size_t i,
                       std::vector<unsigned int>& painted) {
    float t = 0.0F;
    if (!stamp.cone.contains(vector::fromArray(stamp.positions, i), t))
        return;
    float weight = 1.0F;
    if (stamp.selection != nullptr)
        weight = i < stamp.selectionCount ? stamp.selection[i] : 0.0F;
    const float opacity = stamp.opacity * brushOpacity(stamp.shape, t) * weight;
    if (opacity < MIN_OPACITY)
        return;
    raiseCache(*stamp.cache, i, stamp.intensity, opacity);
    painted.push_back(static_cast<unsigned int>(i));
}

#if defined(__SSE2__)
// The quick test of four consecutive points at once, one bit per point (bit k for point k).
// The same operations in the same order as mayContain, lane by lane, so it lets through the
// same points.
int mayContainFour(const PreparedCone& cone, const float* xyz) {
    // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3, regrouped into x, y and z of the four points.
    const __m128 a = _mm_loadu_ps(xyz);
    const __m128 b = _mm_loadu_ps(xyz + 4);
    const __m128 c = _mm_loadu_ps(xyz + 8);
    const __m128 xa = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 0));
    const __m128 xb = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2));
    const __m128 ya = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 0, 1, 1));
    const __m128 yb = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3));
    const __m128 za = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
    const __m128 zb = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0));
    const __m128 x =
        _mm_sub_ps(_mm_shuffle_ps(xa, xb, _MM_SHUFFLE(2, 0, 1, 0)), _mm_set1_ps(cone.nearPoint.x));
    const __m128 y =
        _mm_sub_ps(_mm_shuffle_ps(ya, yb, _MM_SHUFFLE(2, 0, 2, 0)), _mm_set1_ps(cone.nearPoint.y));
    const __m128 z =
        _mm_sub_ps(_mm_shuffle_ps(za, zb, _MM_SHUFFLE(2, 0, 2, 0)), _mm_set1_ps(cone.nearPoint.z));

    const __m128 axisX = _mm_set1_ps(cone.axis.x);
    const __m128 axisY = _mm_set1_ps(cone.axis.y);
    const __m128 axisZ = _mm_set1_ps(cone.axis.z);
    const __m128 proj =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, axisX), _mm_mul_ps(y, axisY)), _mm_mul_ps(z, axisZ));
    const __m128 dx = _mm_sub_ps(x, _mm_mul_ps(axisX, proj));
    const __m128 dy = _mm_sub_ps(y, _mm_mul_ps(axisY, proj));
    const __m128 dz = _mm_sub_ps(z, _mm_mul_ps(axisZ, proj));
    const __m128 squaredDistance =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    const __m128 f = _mm_mul_ps(proj, _mm_set1_ps(cone.inverseLength));
    const __m128 radiusBound =
        _mm_add_ps(_mm_add_ps(_mm_set1_ps(cone.nearRadius),
                              _mm_mul_ps(f, _mm_set1_ps(cone.farRadius - cone.nearRadius))),
                   _mm_set1_ps(cone.radiusMargin));
    const __m128 squaredBound =
        _mm_mul_ps(_mm_mul_ps(radiusBound, radiusBound), _mm_set1_ps(1.001F));
    const __m128 inDepth = _mm_and_ps(_mm_cmpge_ps(proj, _mm_setzero_ps()),
                                      _mm_cmple_ps(proj, _mm_set1_ps(cone.length)));
    return _mm_movemask_ps(_mm_and_ps(inDepth, _mm_cmple_ps(squaredDistance, squaredBound)));
}
#endif

// Tests the vertices first .. end - 1, raises the cache of those the brush paints and lists them
// in index order.
void collectScreenSlice(const ScreenStamp& stamp, std::size_t first, std::size_t end,
                        std::vector<unsigned int>& painted) {
    const PreparedCone cone = stamp.cone;
    std::size_t i = first;
#if defined(__SSE2__)
    for (; i + 4 <= end; i += 4) {
        int candidates = mayContainFour(cone, stamp.positions + 3 * i);
        // Nearly every group of a big mesh lies outside the brush.
        for (std::size_t k = i; candidates != 0; ++k, candidates >>= 1)
            if ((candidates & 1) != 0)
                paintScreenVertex(stamp, k, painted);
    }
#endif
    for (; i < end; ++i)
        if (cone.mayContain(stamp.positions + 3 * i))
            paintScreenVertex(stamp, i, painted);
}

// Slices of at least this many vertices: below it a parallel region costs more than it saves.
constexpr std::size_t MIN_SCREEN_SLICE = 1U << 16;
constexpr unsigned int MAX_SCREEN_SLICES = 16;

struct ScreenSlices {
    const ScreenStamp* stamp;
    std::size_t vertexCount;
    std::size_t sliceLength;
    std::vector<unsigned int>* painted;

    static void run(unsigned int slice, void* data) {
        const ScreenSlices& self = *static_cast<const ScreenSlices*>(data);
        const std::size_t first = slice * self.sliceLength;
        const std::size_t end = std::min(self.vertexCount, first + self.sliceLength);
        if (first < end)
            collectScreenSlice(*self.stamp, first, end, self.painted[slice]);
    }
};

} // namespace

float brushOpacity(std::int32_t shape, double t) {
    switch (shape) {
    case BRUSH_SHAPE_SMOOTH:
        return static_cast<float>(1.0 - remapOnCos(t));
    case BRUSH_SHAPE_GAUSSIAN: {
        // These constants, not exact e and pi: the falloff keeps a trace (about 5.2e-5) at the
        // rim, so rim vertices are still painted.
        const double x = 3.14159 * t;
        return static_cast<float>(std::pow(2.71828182846, -(x * x)));
    }
    default:
        // Solid, and any shape a script stored that this version does not know.
        return 1.0F;
    }
}

float brushOpacity(std::int32_t shape, double squaredDistance, double radius) {
    return brushOpacity(shape, std::sqrt(squaredDistance) / radius);
}

double calcIntermediateBrushRadius(std::int32_t shape) {
    switch (shape) {
    case BRUSH_SHAPE_SMOOTH:
        return 0.66;
    case BRUSH_SHAPE_GAUSSIAN:
        return 0.33;
    default:
        return 0.0;
    }
}

void collectBrushStampVerticesScreenMode(VertexRange& range, StrokeCache& cache,
                                         const PaintModeSettings& settings,
                                         const SelectionWeight& selection,
                                         const VectorMath::ConicalFrustum& frustum,
                                         const float* positions, std::size_t vertexCount) {
    const std::size_t count = std::min(vertexCount, cache.size());
    ScreenStamp stamp{PreparedCone(frustum), positions,           nullptr, 0, settings.opacity,
                      settings.intensity,    settings.brushShape, &cache};
    if (count == 0 || stamp.cone.isEmpty())
        return;
    stamp.selection = selectionWeights(selection, stamp.selectionCount);

    // Slices cover consecutive vertices and list what they paint in index order, so the range
    // receives the vertices in index order however the mesh was split.
    const std::size_t sliceCount =
        std::min<std::size_t>(MAX_SCREEN_SLICES, (count + MIN_SCREEN_SLICE - 1) / MIN_SCREEN_SLICE);
    std::vector<unsigned int> painted[MAX_SCREEN_SLICES];
    ScreenSlices slices{&stamp, count, (count + sliceCount - 1) / sliceCount, painted};
    if (sliceCount < 2 || !ParallelSlices::runOnPool(static_cast<unsigned int>(sliceCount),
                                                     &ScreenSlices::run, &slices)) {
        slices.sliceLength = count;
        ScreenSlices::run(0, &slices);
    }

    std::size_t paintedCount = 0;
    for (const std::vector<unsigned int>& slice : painted)
        paintedCount += slice.size();
    if (paintedCount == 0)
        return;
    if (range.isIndexed())
        range.values.reserve(static_cast<unsigned int>(range.size() + paintedCount));
    for (const std::vector<unsigned int>& slice : painted)
        for (const unsigned int v : slice)
            range.addVertex(v);
}

void collectBrushStampVerticesSurfaceMode(VertexRange& range, StrokeCache& cache,
                                          const PaintModeSettings& settings, bool smoothOrSharpen,
                                          const SelectionWeight& selection,
                                          SurfaceNeighbourPointCloud& cloud, const int* seeds,
                                          std::uint64_t seedCount, const VectorMath::vector& centre,
                                          const float* positions, std::size_t vertexCount) {
    cloud.resetIterator();
    const float radius = static_cast<float>(settings.brushRadius);
    const float squaredRadius = radius * radius;
    const std::size_t count = std::min(vertexCount, cache.size());
    std::size_t selectionCount = 0;
    const float* weights = selectionWeights(selection, selectionCount);

    // Vertices outside the sphere end the walk there, so it covers the connected part inside
    // plus its boundary, never the rest of the mesh. A vertex with no selection weight is not
    // painted but still leads the walk on to the vertices behind it.
    const auto visit = [&](unsigned int v) {
        if (v >= count)
            return false;
        const float squaredDistance = (vector::fromArray(positions, v) - centre).lengthSquared();
        if (squaredDistance > squaredRadius)
            return false;
        float weight = 1.0F;
        if (weights != nullptr)
            weight = v < selectionCount ? weights[v] : 0.0F;
        const float opacity =
            settings.opacity * brushOpacity(settings.brushShape, squaredDistance, radius) * weight;
        if (opacity >= MIN_OPACITY) {
            // Smoothing works from the current weights at every stamp, so it takes the
            // vertices again even when the stroke cache did not rise.
            if (raiseCache(cache, v, settings.intensity, opacity) || smoothOrSharpen)
                range.addVertex(v);
        }
        return true;
    };
    for (std::uint64_t s = 0; s < seedCount; ++s) {
        if (seeds[s] >= 0)
            cloud.iterate(static_cast<unsigned int>(seeds[s]), visit);
    }
}
