// Shapes drawn through geometry overrides. Figures, measured in one run on the thread's CPU
// time:
// - seconds_capture_1M_triangles_1920x1080: the software picture of a shape's triangle item of
//   999,698 vertex-coloured triangles covering the view: the shape's streams turned into the
//   frame description (world positions, colours, indices) and rasterized;
// - capture_over_setup: that time versus the least a renderer of the frame does with the
//   host's own pieces: clearing the colour and depth buffers once, and per triangle moving its
//   three corners to camera space, projecting them and taking the signed area;
// - buffer_fill_over_memcpy: plain memcpy of 2M positions (3 floats) and 2M colours (4 floats)
//   into memory already mapped, versus the same bytes written through createVertexBuffer,
//   acquire, memcpy and commit in one fill (the view's memory is reused between fills, so this
//   stays near 1; 0.8 or more is the aim).

#include "drawing/GeometryState.h"
#include "drawing/ShapeFrame.h"
#include "drawing/ShapeRecord.h"
#include "render/FrameRenderer.h"
#include "render/ViewProjection.h"

#include "benchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace host_viewport;
using MHWRender::MGeometry;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

host_render::RenderCamera camera() {
    host_render::RenderCamera out;
    out.eye = {0.0, 0.0, 0.0};
    out.side = {1.0, 0.0, 0.0};
    out.up = {0.0, 1.0, 0.0};
    out.forward = {0.0, 0.0, -1.0};
    out.fovDegrees = 90.0;
    return out;
}

// A grid of cells x cells quads on a slope (depth 4 to 6) slightly larger than the view, as
// one shape's recorded streams and triangle item.
struct GridShape {
    GeometryState geometry;
    ShapeRecord record;
};

void fillGrid(GeometryState& geometry, int cells, std::vector<std::uint32_t>& triangles) {
    const int n = cells + 1;
    const double aspect = static_cast<double>(kWidth) / kHeight;
    GeometryAccess::fill(geometry, [&](MGeometry& data) {
        MHWRender::MVertexBuffer* positions =
            data.createVertexBuffer(MHWRender::MVertexBufferDescriptor(
                "position", MGeometry::kPosition, MGeometry::kFloat, 3));
        MHWRender::MVertexBuffer* colours = data.createVertexBuffer(
            MHWRender::MVertexBufferDescriptor("color", MGeometry::kColor, MGeometry::kFloat, 4));
        auto* p = static_cast<float*>(positions->acquire(static_cast<unsigned int>(n * n)));
        auto* c = static_cast<float*>(colours->acquire(static_cast<unsigned int>(n * n)));
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const double u = static_cast<double>(i) / cells, v = static_cast<double>(j) / cells;
                const double z = 4.0 + 2.0 * v;
                float* position = p + 3 * (j * n + i);
                position[0] = static_cast<float>((2.2 * u - 1.1) * z * aspect);
                position[1] = static_cast<float>((2.2 * v - 1.1) * z);
                position[2] = static_cast<float>(-z);
                float* colour = c + 4 * (j * n + i);
                colour[0] = static_cast<float>(u);
                colour[1] = static_cast<float>(v);
                colour[2] = 0.5F;
                colour[3] = 1.0F;
            }
        }
        positions->commit(p);
        colours->commit(c);
    });
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const auto a = static_cast<std::uint32_t>(j * n + i), b = a + 1;
            const auto d = a + static_cast<std::uint32_t>(n), e = d + 1;
            triangles.insert(triangles.end(), {a, b, e, a, e, d});
        }
    }
}

ShapeRecord gridRecord(GeometryState& geometry, const std::vector<std::uint32_t>& triangles) {
    ShapeRecord record;
    for (const auto semantic : {MGeometry::kPosition, MGeometry::kColor}) {
        const VertexBufferState* buffer = geometry.find(semantic);
        StreamRecord& stream = semantic == MGeometry::kPosition ? record.position : record.color;
        stream.present = true;
        stream.type = MGeometry::kFloat;
        stream.dimension = buffer->descriptor.dimension();
        stream.data = buffer->data;
    }
    // The item's indices as a committed index buffer would hold them.
    auto block = std::make_shared<BufferBlock>();
    block->bytes.reset(new unsigned char[triangles.size() * sizeof(std::uint32_t)]);
    block->capacity = triangles.size() * sizeof(std::uint32_t);
    std::memcpy(block->bytes.get(), triangles.data(), block->capacity);
    RenderItemRecord item;
    item.name = "faces";
    item.primitive = MGeometry::kTriangles;
    item.hasShader = true;
    item.shader = stockShaderState(18);
    item.hasIndices = true;
    item.indices.block = block;
    item.indices.count = static_cast<unsigned int>(triangles.size());
    record.items.push_back(item);
    return record;
}

double captureSeconds(const ShapeRecord& record) {
    const double start = bench::threadSeconds();
    host_render::FrameDescription frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.camera = camera();
    addShapeToFrame(record, frame);
    const host_render::FrameImage image = host_render::renderFrame(frame);
    benchmark::DoNotOptimize(image.pixel(kWidth / 2, kHeight / 2));
    return bench::threadSeconds() - start;
}

// Clearing both buffers once, and the per-triangle setup every renderer of the mesh does.
double setupSeconds(const ShapeRecord& record, const std::vector<std::uint32_t>& triangles) {
    std::vector<unsigned char> colour(std::size_t{kWidth} * kHeight * 3);
    std::vector<float> depth(std::size_t{kWidth} * kHeight);
    const host_render::RenderCamera view = camera();
    const host_render::ViewProjection projection(view, kWidth, kHeight);
    const auto* p = reinterpret_cast<const float*>(record.position.data.bytes());
    const double start = bench::threadSeconds();
    std::memset(colour.data(), 64, colour.size());
    std::fill(depth.begin(), depth.end(), 0.0F);
    double area = 0.0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        host_render::WindowPoint w[3];
        for (int k = 0; k < 3; ++k) {
            const float* q = p + 3 * std::size_t{triangles[t + static_cast<std::size_t>(k)]};
            w[k] = projection(view.toCameraSpace({q[0], q[1], q[2]}));
        }
        area += (w[1].x - w[0].x) * (w[2].y - w[0].y) - (w[2].x - w[0].x) * (w[1].y - w[0].y);
    }
    benchmark::DoNotOptimize(area);
    benchmark::DoNotOptimize(colour.data());
    benchmark::DoNotOptimize(depth.data());
    return bench::threadSeconds() - start;
}

void BM_CaptureMillionColouredTriangles(benchmark::State& state) {
    // 707 x 707 cells: 999,698 triangles.
    GeometryState geometry;
    std::vector<std::uint32_t> triangles;
    fillGrid(geometry, 707, triangles);
    const ShapeRecord record = gridRecord(geometry, triangles);
    double capture = 0.0, setup = 0.0;
    for (auto _ : state) {
        capture = captureSeconds(record);
        setup = setupSeconds(record, triangles);
        state.SetIterationTime(capture);
    }
    bench::record("seconds_capture_1M_triangles_1920x1080", capture);
    bench::record("capture_over_setup", capture / setup);
}
BENCHMARK(BM_CaptureMillionColouredTriangles)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

constexpr unsigned int kVertices = 2000000;

double fillSeconds(GeometryState& geometry, const std::vector<float>& positions,
                   const std::vector<float>& colours) {
    const double start = bench::threadSeconds();
    GeometryAccess::fill(geometry, [&](MGeometry& data) {
        const auto& required = GeometryAccess::hostRequirements().vertexRequirements();
        for (int i = 0; i < required.length(); ++i) {
            MHWRender::MVertexBufferDescriptor descriptor;
            required.getDescriptor(i, descriptor);
            MHWRender::MVertexBuffer* buffer = data.createVertexBuffer(descriptor);
            const std::vector<float>& source =
                descriptor.semantic() == MGeometry::kPosition ? positions : colours;
            void* out = buffer->acquire(kVertices, true);
            std::memcpy(out, source.data(), source.size() * sizeof(float));
            buffer->commit(out);
        }
    });
    return bench::threadSeconds() - start;
}

double memcpySeconds(std::vector<float>& positionsOut, std::vector<float>& coloursOut,
                     const std::vector<float>& positions, const std::vector<float>& colours) {
    const double start = bench::threadSeconds();
    std::memcpy(positionsOut.data(), positions.data(), positions.size() * sizeof(float));
    std::memcpy(coloursOut.data(), colours.data(), colours.size() * sizeof(float));
    benchmark::DoNotOptimize(positionsOut.data());
    benchmark::DoNotOptimize(coloursOut.data());
    return bench::threadSeconds() - start;
}

void BM_VertexBufferFill(benchmark::State& state) {
    const std::vector<float> positions(std::size_t{kVertices} * 3, 0.5F);
    const std::vector<float> colours(std::size_t{kVertices} * 4, 0.25F);
    std::vector<float> positionsOut(positions.size(), 0.0F), coloursOut(colours.size(), 0.0F);
    GeometryState geometry;
    // The first two fills map the view's blocks; redraws after them reuse the memory.
    fillSeconds(geometry, positions, colours);
    fillSeconds(geometry, positions, colours);
    double filled = 0.0, copied = 0.0;
    for (auto _ : state) {
        const double fill = fillSeconds(geometry, positions, colours);
        filled += fill;
        copied += memcpySeconds(positionsOut, coloursOut, positions, colours);
        state.SetIterationTime(fill);
    }
    bench::record("buffer_fill_over_memcpy", copied / filled);
}
BENCHMARK(BM_VertexBufferFill)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runAndSummarize(argc, argv, "Shapes drawn through geometry overrides");
}
