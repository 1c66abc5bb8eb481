#include "ShapeFrame.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host_viewport {

namespace {

using host_render::RenderColour;
using host_render::Vector3;
using MHWRender::MGeometry;

// The grey of plain meshes.
const RenderColour kGrey = host_render::FrameMesh().flatColour;
const RenderColour kWhite{1.0F, 1.0F, 1.0F};

// The first three values of vertex v of a stream of at least three dimensions. Float streams,
// the usual kind, are read without going through the per-value type switch.
void firstThreeOf(const StreamRecord& stream, std::size_t v, double out[3]) {
    const unsigned char* bytes = stream.data.bytes();
    const std::size_t first = v * static_cast<std::size_t>(stream.dimension);
    if (stream.type == MGeometry::kFloat) {
        float f[3];
        std::memcpy(f, bytes + first * sizeof(float), sizeof(f));
        out[0] = f[0], out[1] = f[1], out[2] = f[2];
        return;
    }
    for (std::size_t k = 0; k < 3; ++k)
        out[k] = valueAt(bytes, stream.type, first + k);
}

std::vector<Vector3> worldPositions(const ShapeRecord& shape) {
    const StreamRecord& stream = shape.position;
    std::vector<Vector3> out;
    if (!stream.present || stream.dimension < 3)
        return out;
    const auto& m = shape.worldMatrix;
    out.resize(stream.data.count);
    for (std::size_t v = 0; v < out.size(); ++v) {
        double p[3];
        firstThreeOf(stream, v, p);
        out[v] = {p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0],
                  p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1],
                  p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2]};
    }
    return out;
}

// One colour per position: the stream's red, green and blue, grey past its end. Empty when the
// shape has no colour stream.
std::vector<RenderColour> vertexColours(const ShapeRecord& shape, std::size_t positions) {
    const StreamRecord& stream = shape.color;
    std::vector<RenderColour> out;
    if (!stream.present || stream.dimension < 3)
        return out;
    const std::size_t given = std::min<std::size_t>(stream.data.count, positions);
    out.resize(positions, kGrey);
    for (std::size_t v = 0; v < given; ++v) {
        double c[3];
        firstThreeOf(stream, v, c);
        out[v] = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    }
    return out;
}

// The item shader's solid colour, when it has one; colour is left as it is otherwise.
bool solidColour(const RenderItemRecord& item, RenderColour& colour) {
    const ShaderParameter* parameter = item.hasShader ? item.shader.find("solidColor") : nullptr;
    if (parameter == nullptr || parameter->values.size() < 3)
        return false;
    colour = {parameter->values[0], parameter->values[1], parameter->values[2]};
    return true;
}

std::vector<std::uint32_t> indicesOf(const RenderItemRecord& item) {
    std::vector<std::uint32_t> out(item.indices.count);
    if (!out.empty())
        std::memcpy(out.data(), item.indices.bytes(), out.size() * sizeof(std::uint32_t));
    return out;
}

// Strips as separate primitives: triangle i of a strip is (i, i+1, i+2), segment i (i, i+1).
std::vector<std::uint32_t> unstripped(const std::vector<std::uint32_t>& strip,
                                      std::size_t corners) {
    std::vector<std::uint32_t> out;
    if (strip.size() < corners)
        return out;
    out.reserve((strip.size() - corners + 1) * corners);
    for (std::size_t i = 0; i + corners <= strip.size(); ++i)
        out.insert(out.end(), strip.begin() + static_cast<std::ptrdiff_t>(i),
                   strip.begin() + static_cast<std::ptrdiff_t>(i + corners));
    return out;
}

void addTriangles(const RenderItemRecord& item, std::vector<std::uint32_t> triangles,
                  const std::vector<Vector3>& positions, const std::vector<RenderColour>& colours,
                  host_render::FrameDescription& frame) {
    host_render::FrameMesh mesh;
    mesh.positions = positions;
    mesh.triangles = std::move(triangles);
    mesh.triangles.resize(mesh.triangles.size() / 3 * 3);
    // Without a colour stream: the shader's solid colour, else the grey of plain meshes the
    // mesh starts with.
    if (!colours.empty())
        mesh.vertexColours = colours;
    else
        solidColour(item, mesh.flatColour);
    frame.meshes.push_back(std::move(mesh));
}

void addLines(const RenderItemRecord& item, std::vector<std::uint32_t> segments,
              const std::vector<Vector3>& positions, host_render::FrameDescription& frame) {
    host_render::FrameLineSet lines;
    lines.positions = positions;
    lines.segments = std::move(segments);
    lines.segments.resize(lines.segments.size() / 2 * 2);
    if (!solidColour(item, lines.colour))
        lines.colour = kWhite;
    frame.lineSets.push_back(std::move(lines));
}

} // namespace

void addShapeToFrame(const ShapeRecord& shape, host_render::FrameDescription& frame) {
    const std::vector<Vector3> positions = worldPositions(shape);
    if (positions.empty())
        return;
    std::vector<RenderColour> colours;
    bool coloursRead = false;
    for (const RenderItemRecord& item : shape.items) {
        if (!item.enabled || !item.hasIndices || item.indices.count == 0)
            continue;
        switch (item.primitive) {
        case MGeometry::kTriangles:
        case MGeometry::kTriangleStrip: {
            if (!coloursRead) {
                colours = vertexColours(shape, positions.size());
                coloursRead = true;
            }
            std::vector<std::uint32_t> indices = indicesOf(item);
            if (item.primitive == MGeometry::kTriangleStrip)
                indices = unstripped(indices, 3);
            addTriangles(item, std::move(indices), positions, colours, frame);
            break;
        }
        case MGeometry::kLines:
        case MGeometry::kLineStrip: {
            std::vector<std::uint32_t> indices = indicesOf(item);
            if (item.primitive == MGeometry::kLineStrip)
                indices = unstripped(indices, 2);
            addLines(item, std::move(indices), positions, frame);
            break;
        }
        default:
            // Points are not part of the picture.
            break;
        }
    }
}

} // namespace host_viewport
