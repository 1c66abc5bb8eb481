#include "core/transfer/UvFaceIndex.h"

#include <maya/MFloatArray.h>
#include <maya/MFnMesh.h>
#include <maya/MIntArray.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Transfer {

bool seekFaceForGivenUI(MItMeshPolygon& faces, float2& uv, MPoint& point) {
    for (faces.reset(); !faces.isDone(); faces.next()) {
        if (faces.getPointAtUV(point, uv, MSpace::kObject, nullptr, 0.0F))
            return true;
    }
    return false;
}

namespace {

// The host decides containment with a small tolerance of its own; a face's box is widened by
// more than that so that every face the host could accept is a candidate. Wider boxes only
// cost an extra host query now and then.
constexpr float RELATIVE_PAD = 1e-4F;
constexpr float ABSOLUTE_PAD = 1e-6F;

// Per axis, never more cells than this; a finer grid would not pay for its memory.
constexpr unsigned int MAX_CELLS_PER_AXIS = 4096;
// Faces spanning many cells (huge or overlapping UV shells) are filed in each; past this many
// entries per face the grid is coarsened instead.
constexpr std::size_t MAX_ENTRIES_PER_FACE = 8;

bool readFaceBox(const MFloatArray& us, const MFloatArray& vs, const MIntArray& uvIds,
                 unsigned int first, unsigned int count, float box[4]) {
    const float inf = std::numeric_limits<float>::infinity();
    box[0] = box[1] = inf;
    box[2] = box[3] = -inf;
    for (unsigned int i = first; i < first + count; ++i) {
        const int id = uvIds[i];
        if (id < 0 || static_cast<unsigned int>(id) >= us.length())
            return false;
        const float u = us[static_cast<unsigned int>(id)];
        const float v = vs[static_cast<unsigned int>(id)];
        if (!std::isfinite(u) || !std::isfinite(v))
            return false;
        box[0] = std::min(box[0], u);
        box[1] = std::min(box[1], v);
        box[2] = std::max(box[2], u);
        box[3] = std::max(box[3], v);
    }
    return count > 0;
}

} // namespace

unsigned int UvFaceIndex::columnOf(float u) const {
    // Monotonic in u, and the same function files the faces: a UV inside a face's box always
    // lands in a cell the face was filed in, even on a cell border.
    const double t = (double(u) - bounds.minU) * columnScale;
    if (!(t > 0.0))
        return 0;
    return t >= columns ? columns - 1 : static_cast<unsigned int>(t);
}

unsigned int UvFaceIndex::rowOf(float v) const {
    const double t = (double(v) - bounds.minV) * rowScale;
    if (!(t > 0.0))
        return 0;
    return t >= rows ? rows - 1 : static_cast<unsigned int>(t);
}

bool UvFaceIndex::chooseGrid(const std::vector<unsigned int>& filedFaces) {
    std::size_t entries = 0;
    for (const unsigned int face : filedFaces) {
        const Box& box = faceBoxes[face];
        entries += std::size_t(columnOf(box.maxU) - columnOf(box.minU) + 1) *
                   (rowOf(box.maxV) - rowOf(box.minV) + 1);
    }
    return entries <= MAX_ENTRIES_PER_FACE * filedFaces.size() + cellCount();
}

void UvFaceIndex::fileFaces(const std::vector<unsigned int>& filedFaces) {
    cellStart.assign(std::size_t(cellCount()) + 1, 0);
    for (const unsigned int face : filedFaces) {
        const Box& box = faceBoxes[face];
        for (unsigned int row = rowOf(box.minV); row <= rowOf(box.maxV); ++row)
            for (unsigned int column = columnOf(box.minU); column <= columnOf(box.maxU); ++column)
                ++cellStart[row * columns + column + 1];
    }
    for (std::size_t c = 1; c < cellStart.size(); ++c)
        cellStart[c] += cellStart[c - 1];
    cellFaces.resize(cellStart.back());
    // Filing in face order keeps each cell's list ascending, the order of the plain scan.
    std::vector<unsigned int> fill(cellStart.begin(), cellStart.end() - 1);
    for (const unsigned int face : filedFaces) {
        const Box& box = faceBoxes[face];
        for (unsigned int row = rowOf(box.minV); row <= rowOf(box.maxV); ++row)
            for (unsigned int column = columnOf(box.minU); column <= columnOf(box.maxU); ++column)
                cellFaces[fill[row * columns + column]++] = face;
    }
}

MStatus UvFaceIndex::build(const MObject& mesh) {
    MStatus status;
    const MFnMesh meshFn(mesh, &status);
    if (!status)
        return status;
    MFloatArray us;
    MFloatArray vs;
    MIntArray uvCounts;
    MIntArray uvIds;
    status = meshFn.getUVs(us, vs);
    if (!status)
        return status;
    status = meshFn.getAssignedUVs(uvCounts, uvIds);
    if (!status)
        return status;

    const float inf = std::numeric_limits<float>::infinity();
    const Box nothing{inf, inf, -inf, -inf};
    faceBoxes.assign(uvCounts.length(), nothing);
    bounds = nothing;
    std::vector<unsigned int> filedFaces;
    filedFaces.reserve(uvCounts.length());
    unsigned int first = 0;
    for (unsigned int face = 0; face < uvCounts.length(); ++face) {
        const unsigned int count = static_cast<unsigned int>(std::max(uvCounts[face], 0));
        float raw[4];
        const bool valid =
            first + count <= uvIds.length() && readFaceBox(us, vs, uvIds, first, count, raw);
        first += count;
        if (!valid)
            continue;
        const float magnitude = std::max({std::fabs(raw[0]), std::fabs(raw[1]), std::fabs(raw[2]),
                                          std::fabs(raw[3]), raw[2] - raw[0], raw[3] - raw[1]});
        const float pad = ABSOLUTE_PAD + RELATIVE_PAD * magnitude;
        Box& box = faceBoxes[face];
        box = Box{raw[0] - pad, raw[1] - pad, raw[2] + pad, raw[3] + pad};
        bounds = Box{std::min(bounds.minU, box.minU), std::min(bounds.minV, box.minV),
                     std::max(bounds.maxU, box.maxU), std::max(bounds.maxV, box.maxV)};
        filedFaces.push_back(face);
    }

    cellStart.clear();
    cellFaces.clear();
    columns = rows = 1;
    columnScale = rowScale = 0.0;
    if (filedFaces.empty()) {
        fileFaces(filedFaces);
        return MS::kSuccess;
    }

    // About one cell per face, shaped like the UV bounds.
    const double width = double(bounds.maxU) - bounds.minU;
    const double height = double(bounds.maxV) - bounds.minV;
    const double aspect = std::clamp(width / std::max(height, 1e-30), 1e-6, 1e6);
    const double n = static_cast<double>(filedFaces.size());
    unsigned int wantColumns = static_cast<unsigned int>(
        std::clamp(std::sqrt(n * aspect), 1.0, double(MAX_CELLS_PER_AXIS)));
    unsigned int wantRows =
        static_cast<unsigned int>(std::clamp(n / wantColumns, 1.0, double(MAX_CELLS_PER_AXIS)));
    for (;;) {
        columns = wantColumns;
        rows = wantRows;
        columnScale = width > 0.0 ? columns / width : 0.0;
        rowScale = height > 0.0 ? rows / height : 0.0;
        if ((columns == 1 && rows == 1) || chooseGrid(filedFaces))
            break;
        wantColumns = std::max(1U, wantColumns / 2);
        wantRows = std::max(1U, wantRows / 2);
    }
    fileFaces(filedFaces);
    return MS::kSuccess;
}

bool UvFaceIndex::seek(MItMeshPolygon& faces, float2& uv, MPoint& point) const {
    const float u = uv[0];
    const float v = uv[1];
    if (!isBuilt() || !bounds.contains(u, v))
        return false;
    const unsigned int cell = rowOf(v) * columns + columnOf(u);
    for (unsigned int i = cellStart[cell]; i < cellStart[cell + 1]; ++i) {
        const unsigned int face = cellFaces[i];
        if (!faceBoxes[face].contains(u, v))
            continue;
        int previous = 0;
        if (!faces.setIndex(static_cast<int>(face), previous))
            continue;
        if (faces.getPointAtUV(point, uv, MSpace::kObject, nullptr, 0.0F))
            return true;
    }
    return false;
}

} // namespace Transfer
