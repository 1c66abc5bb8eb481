/*
 * Turns per-vertex weights into display colours for the paint view. Each public rule walks a
 * VertexRange and writes one rgba per vertex into the colour buffer. The ramp rules share
 * colorEach with a per-value colour function, and the mask rule also asks whether the vertex
 * carries any influence weight. The all-influences rule first lays out the column colours as three
 * flat planes. It then mixes each vertex's weighted column colours in parallel slices, four
 * columns per vector step.
 */
#include "core/paintcontext/displayColorRules.h"

#include "core/SkinLayerWeightList.h"
#include "core/paintcontext/DisplayColors.h"
#include "core/threading2.h"

#include <cmath>
#include <cstring>

namespace DisplayColorRules {

namespace {

// Below this the ramp gives its zero colour, and above the next its full colour, so values within
// rounding of 0 or 1 read as exact.
constexpr float RAMP_ZERO_BELOW = 0.00001F;
constexpr float RAMP_FULL_ABOVE = 0.99999F;
// Influence weights above this count as weights for the mask rule.
constexpr float MASKED_WEIGHT_MIN = 1e-6F;
// Above this a weighted vertex's mask draws as white; at or below it the blue channel is scaled,
// so m = 0.5 gives (0.5, 0.5, 0.3).
constexpr float MASK_WHITE_ABOVE = 0.99F;
constexpr float MASK_BLUE_SCALE = 0.6F;
// Weights at or below this add nothing visible to the all-influences mix.
constexpr float COLORIZED_WEIGHT_MIN = 0.001F;

// Shared loop of the ramp rules: a vertex without a value gets the unknown colour and any other
// gets colorOf(value); range vertices past the buffer are skipped.
template <typename ColorOf>
void colorEach(SimpleBuffer<rgba>& colors, const VertexRange& range, const VertexValues& values,
               ColorOf colorOf) {
    rgba* out = colors.get();
    const unsigned int colorCount = static_cast<unsigned int>(colors.size);
    range.forEach([&](unsigned int v) {
        if (v >= colorCount)
            return;
        out[v] = values.has(v) ? colorOf(values.at(v)) : DisplayColors::colorUnknownVertice;
    });
}

// Vertices past the map's rows count as unweighted; otherwise any mapped column above
// MASKED_WEIGHT_MIN makes the vertex weighted.
bool hasWeights(const InfluenceWeightsMap& weights, unsigned int vertex) {
    if (vertex >= weights.getNumVerts())
        return false;
    const float* row = weights.getVertWeights(vertex);
    const unsigned int columns = weights.getNumMappedInfluences();
    for (unsigned int c = 0; c < columns; ++c)
        if (row[c] > MASKED_WEIGHT_MIN)
            return true;
    return false;
}

// Column colours as three planes (reds, greens, blues) so the per-vertex loop reads them as
// flat arrays.
void buildColumnColors(const InfluenceWeightsMap& weights, std::int32_t currentInfluence,
                       std::vector<float>& columnColors) {
    const unsigned int columns = weights.getNumMappedInfluences();
    const unsigned int current =
        currentInfluence < 0
            ? InfluenceWeightsMap::UNDEFINED_PHYSICAL_INFLUENCE
            : weights.getPhysicalIndexIfExists(static_cast<unsigned int>(currentInfluence));
    columnColors.resize(std::size_t(columns) * 3);
    for (unsigned int c = 0; c < columns; ++c) {
        const rgba& color =
            c == current
                ? DisplayColors::currentInfluenceColor
                : DisplayColors::influenceTemplate[c % DisplayColors::INFLUENCE_TEMPLATE_SIZE];
        // Plane layout with 5 columns: column 2's red sits at 2, its green at 7 and its blue at
        // 12.
        columnColors[c] = color.r;
        columnColors[columns + c] = color.g;
        columnColors[2 * std::size_t(columns) + c] = color.b;
    }
}

// Everything a parallel slice needs, shared by const reference: rows step by stride (the full
// influence count), while columns counts only the mapped influences that are mixed.
struct ColorizeTask {
    rgba* colors;
    unsigned int colorCount;
    const float* rows;
    std::size_t stride;
    unsigned int numVerts;
    unsigned int columns;
    const float* reds;
    const float* greens;
    const float* blues;
};

// Four columns at a time in vector lanes: the compilers' vector extension, so that the per-vertex
// mix does not depend on how well a plain loop gets vectorized.
typedef float Lanes __attribute__((vector_size(16)));
// Lane-wise comparisons give this integer vector, with all bits set in a true lane and zero in a
// false one.
typedef std::int32_t LaneMask __attribute__((vector_size(16)));
constexpr unsigned int LANES = 4;

Lanes loadLanes(const float* values) {
    Lanes lanes;
    // memcpy allows a source that is not 16-byte aligned, as row + c may be.
    std::memcpy(&lanes, values, sizeof(lanes));
    return lanes;
}

float laneSum(Lanes lanes) {
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// Example: weights 0.25 and 0.75 on columns coloured (1, 0, 0) and (0, 0, 1) give (0.25, 0, 0.75);
// alpha is always 1.
void colorizeVertex(const ColorizeTask& task, unsigned int v) {
    if (v >= task.colorCount)
        return;
    // Inside the colour buffer but past the weight rows, the vertex is unknown.
    if (v >= task.numVerts) {
        task.colors[v] = DisplayColors::colorUnknownVertice;
        return;
    }
    Lanes r = {};
    Lanes g = {};
    Lanes b = {};
    float rest[3] = {};
    // Without rows (an uninitialized map) every sum stays zero and the vertex is drawn black with
    // full alpha.
    if (task.rows != nullptr) {
        const float* row = task.rows + static_cast<std::size_t>(v) * task.stride;
        const Lanes minimum = {COLORIZED_WEIGHT_MIN, COLORIZED_WEIGHT_MIN, COLORIZED_WEIGHT_MIN,
                               COLORIZED_WEIGHT_MIN};
        unsigned int c = 0;
        // Whole groups of four first; the scalar tail takes columns % 4, so 6 columns run one
        // vector step and two scalar ones.
        for (; c + LANES <= task.columns; c += LANES) {
            const Lanes weights = loadLanes(row + c);
            // Vector casts of equal size keep the bits: the weights where the mask is set.
            const LaneMask counted = weights > minimum;
            // Lanes at or below the minimum get all-zero bits, which read as 0.0F and add nothing.
            const Lanes w = (Lanes)((LaneMask)weights & counted);
            r += loadLanes(task.reds + c) * w;
            g += loadLanes(task.greens + c) * w;
            b += loadLanes(task.blues + c) * w;
        }
        for (; c < task.columns; ++c) {
            const float w = row[c] > COLORIZED_WEIGHT_MIN ? row[c] : 0.0F;
            rest[0] += task.reds[c] * w;
            rest[1] += task.greens[c] * w;
            rest[2] += task.blues[c] * w;
        }
    }
    task.colors[v] = rgba{laneSum(r) + rest[0], laneSum(g) + rest[1], laneSum(b) + rest[2], 1.0F};
}

} // namespace

VertexValues VertexValues::of(const SkinLayerWeightList& list) {
    VertexValues values;
    if (!list.isInitialized())
        return values;
    values.base = list.getWeights();
    values.count = list.getSize();
    return values;
}

// The stride is the full influence count, so at(v) steps one row per vertex down a single column.
VertexValues VertexValues::column(const InfluenceWeightsMap& weights, std::int32_t logical) {
    VertexValues values;
    if (logical < 0 || !weights.isInitialized())
        return values;
    values.base = weights.getLogicalInfluence(static_cast<unsigned int>(logical));
    if (values.base == nullptr)
        return values;
    values.stride = weights.getNumInfluences();
    values.count = weights.getNumVerts();
    return values;
}

rgba blendColor(const rgba& a, const rgba& b, float f) {
    const float k = 1.0F - f;
    return rgba{a.r * k + b.r * f, a.g * k + b.g * f, a.b * k + b.b * f, a.a * k + b.a * f};
}

rgba displayColorRamp(float w) {
    // Also catches NaN: such a value is shown as no weight.
    if (!(w >= RAMP_ZERO_BELOW))
        return DisplayColors::rampAbsoluteZero;
    if (w > RAMP_FULL_ABOVE)
        return DisplayColors::rampAbsoluteFull;
    // Five stops a quarter apart: w = 0.6 gives s = 2.4, so stops 2 and 3 blended at 0.4.
    const float s = w * 4.0F;
    // w <= 0.99999 keeps i at 3 or less, so i + 1 is a stop.
    const int i = static_cast<int>(std::floor(s));
    return blendColor(DisplayColors::rampColors[i], DisplayColors::rampColors[i + 1],
                      s - static_cast<float>(i));
}

rgba greyRamp(float w) {
    return rgba{w, w, w, 1.0F};
}

rgba maskColor(float m, bool weighted) {
    // A vertex with no influence weights shows its mask in red alone.
    if (!weighted)
        return rgba{m, 0.0F, 0.0F, 1.0F};
    return rgba{m, m, m > MASK_WHITE_ABOVE ? m : MASK_BLUE_SCALE * m, 1.0F};
}

void fillFlat(SimpleBuffer<rgba>& colors, const VertexRange& range, const rgba& color) {
    rgba* out = colors.get();
    const unsigned int colorCount = static_cast<unsigned int>(colors.size);
    range.forEach([&](unsigned int v) {
        if (v < colorCount)
            out[v] = color;
    });
}

void displayGreyRamp(SimpleBuffer<rgba>& colors, const VertexRange& range,
                     const VertexValues& values) {
    colorEach(colors, range, values, greyRamp);
}

void displayColorRampOver(SimpleBuffer<rgba>& colors, const VertexRange& range,
                          const VertexValues& values) {
    colorEach(colors, range, values, displayColorRamp);
}

void displayMaskWeights(SimpleBuffer<rgba>& colors, const VertexRange& range,
                        const VertexValues& mask, const InfluenceWeightsMap& weights) {
    // An uninitialized map makes every vertex unweighted without reading any row.
    const bool anyWeights = weights.isInitialized();
    rgba* out = colors.get();
    const unsigned int colorCount = static_cast<unsigned int>(colors.size);
    range.forEach([&](unsigned int v) {
        if (v >= colorCount)
            return;
        if (!mask.has(v)) {
            out[v] = DisplayColors::colorUnknownVertice;
            return;
        }
        out[v] = maskColor(mask.at(v), anyWeights && hasWeights(weights, v));
    });
}

void displayColorizedWeights(SimpleBuffer<rgba>& colors, const VertexRange& range,
                             const InfluenceWeightsMap& weights, std::int32_t currentInfluence,
                             std::vector<float>& columnColors) {
    // Rebuilt on every call; resize keeps the caller's allocation when the column count has not
    // grown.
    buildColumnColors(weights, currentInfluence, columnColors);
    const unsigned int columns = weights.getNumMappedInfluences();
    // The plane pointers point into columnColors, which must stay unchanged until the slices
    // finish.
    const ColorizeTask task{colors.get(),
                            static_cast<unsigned int>(colors.size),
                            weights.isInitialized() ? weights.getVertWeights() : nullptr,
                            weights.getNumInfluences(),
                            weights.getNumVerts(),
                            columns,
                            columnColors.data(),
                            columnColors.data() + columns,
                            columnColors.data() + 2 * std::size_t(columns)};
    ParallelVertexRange2::run(
        [](const VertexSubrange& slice, const ColorizeTask& data) {
            // Each call writes only colors[v] for its own vertex.
            slice.forEach([&data](unsigned int v) { colorizeVertex(data, v); });
        },
        range, task);
}

} // namespace DisplayColorRules
