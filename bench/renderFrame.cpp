// The view's software picture of a 4096 x 4096 frame: a grid mesh of one million triangles
// with vertex colours and its wireframe, covering the view. Figures, measured in one run on the
// thread's CPU time:
// - triangles_1M_over_250k: the same view area cut into 1,000,000 triangles versus 250,000; a
//   renderer linear in the triangle count (plus the fixed pixel work) stays at or below 4;
// - frame_over_clear: the whole frame versus writing every byte of its buffers once (colour
//   and depth), the least any renderer of the frame has to do.

#include "render/FrameRenderer.h"

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace host_render;

namespace {

constexpr int kSide = 4096;

// A camera at the origin looking down -z at a grid of cells x cells quads at depth 4 to 6 (a
// slope, so perspective interpolation is exercised), slightly larger than the view.
FrameDescription gridFrame(int cells, bool wireframe) {
    FrameDescription frame;
    frame.width = kSide;
    frame.height = kSide;
    frame.camera.eye = {0.0, 0.0, 0.0};
    frame.camera.side = {1.0, 0.0, 0.0};
    frame.camera.up = {0.0, 1.0, 0.0};
    frame.camera.forward = {0.0, 0.0, -1.0};
    frame.camera.fovDegrees = 90.0;
    FrameMesh mesh;
    const int n = cells + 1;
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const double u = static_cast<double>(i) / cells, v = static_cast<double>(j) / cells;
            const double z = 4.0 + 2.0 * v;
            mesh.positions.push_back({(2.2 * u - 1.1) * z, (2.2 * v - 1.1) * z, -z});
            mesh.vertexColours.push_back({static_cast<float>(u), static_cast<float>(v), 0.5f});
        }
    }
    FrameLineSet lines;
    lines.colour = {1.0f, 1.0f, 1.0f};
    lines.positions = mesh.positions;
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const std::uint32_t a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            mesh.triangles.insert(mesh.triangles.end(), {a, b, d, a, d, c});
            if (wireframe)
                lines.segments.insert(lines.segments.end(), {a, b, a, c});
        }
    }
    frame.meshes.push_back(std::move(mesh));
    if (wireframe)
        frame.lineSets.push_back(std::move(lines));
    return frame;
}

double renderSeconds(const FrameDescription& frame) {
    const double start = bench::threadSeconds();
    const FrameImage image = renderFrame(frame);
    benchmark::DoNotOptimize(image.pixel(0, 0));
    return bench::threadSeconds() - start;
}

double clearSeconds() {
    std::vector<unsigned char> colour(std::size_t{kSide} * kSide * 3);
    std::vector<float> depth(std::size_t{kSide} * kSide);
    const double start = bench::threadSeconds();
    std::memset(colour.data(), 64, colour.size());
    std::fill(depth.begin(), depth.end(), 1e30f);
    benchmark::DoNotOptimize(colour.data());
    benchmark::DoNotOptimize(depth.data());
    return bench::threadSeconds() - start;
}

void BM_RenderMillionTriangles(benchmark::State& state) {
    // 707 x 707 cells: 999,698 triangles; 354 x 354: 250,632.
    const FrameDescription large = gridFrame(707, true);
    const FrameDescription small = gridFrame(354, true);
    double largeSeconds = 0.0, smallSeconds = 0.0, clear = 0.0;
    for (auto _ : state) {
        largeSeconds = renderSeconds(large);
        smallSeconds = renderSeconds(small);
        clear = clearSeconds();
        state.SetIterationTime(largeSeconds);
    }
    bench::record("seconds_1M_triangles_4096x4096", largeSeconds);
    bench::record("triangles_1M_over_250k", largeSeconds / smallSeconds);
    bench::record("frame_over_clear", largeSeconds / clear);
}
BENCHMARK(BM_RenderMillionTriangles)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "Software frame rendering");
}
