/*
 * Computes a stamp's new values one slice of the stamp range per call. listOperation handles
 * single-value lists (the mask or dual-quaternion weights) and influenceOperation handles rows of
 * influence weights. Both read each vertex's opacity and value from the stroke cache and its old
 * row from task.previous, then write into the layer. Smoothing reads neighbours only from
 * task.previous, so writes made by other slices in the same iteration do not change what a slice
 * computes. The formula comes from the paint mode, and influence rows are then cut to the
 * influence limit when one applies.
 */
#include "core/paintcontext/ApplyPaintValuesTask.h"

#include "core/SkinLayer.h"
#include "core/assertions.h"
#include "core/influences.h"
#include "core/normalization.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/paintModeFormulas.h"
#include "core/simpleBuffer.h"
#include "core/vertexrange.h"
#include "core/weightsLimit.h"

#include <algorithm>
#include <cstdint>

namespace ApplyPaintValues {

using namespace PaintModeFormulas;

namespace {

// The smoothing average: every column j of the neighbours' previous rows, weighted by the
// neighbour weights (which sum to 1). A vertex outside the table has no neighbours.
void neighbourAverage(const ApplyPaintValuesTask& task, unsigned int vertex, unsigned int columns,
                      float* average) {
    // Zeroed first, so a vertex without neighbours, or a missing table, gets an all-zero average.
    std::fill_n(average, columns, 0.0F);
    const SurfaceNeighbourPointCloud* cloud = task.neighbours;
    if (cloud == nullptr || vertex >= cloud->getVertexCount())
        return;
    // The vertex's neighbours are the entries from first up to end (exclusive) of the flat index
    // and weight arrays.
    const auto [first, end] = cloud->getVertexNeighbours(vertex);
    const std::uint32_t* indices = cloud->getNeighbourIndices().data();
    const float* weights = cloud->getNeighbourWeights().data();
    for (std::uint64_t i = first; i < end; ++i) {
        // Rows come from task.previous, not from the layer being written.
        const float* row = task.previous.row(indices[i]);
        const float w = weights[i];
        for (unsigned int j = 0; j < columns; ++j)
            average[j] += w * row[j];
    }
}

// ---- target list

float listValue(const ApplyPaintValuesTask& task, unsigned int vertex, float a, float b,
                bool& skip) {
    const std::int32_t mode = task.settings.mode;
    const bool noPrevious = task.previous.isAllZero();
    // When task.previous is marked all zero (the list had no values at stroke start), every vertex
    // reads 0 as its old value.
    const float c = noPrevious ? 0.0F : task.previous.row(vertex)[0];
    // skip leaves the target entry unchanged.
    skip = false;
    switch (mode) {
    case PAINT_MODE_REPLACE:
    case PAINT_MODE_ADD:
    case PAINT_MODE_SCALE:
        // Near-zero opacity changes nothing, and scaling a list that had no values has nothing to
        // scale.
        skip = Normalization::isCloseToZero(a) || (mode == PAINT_MODE_SCALE && noPrevious);
        return clampUnit(blend(c, modeValue(mode, c, b), a));
    case PAINT_MODE_SHARPEN:
        skip = Normalization::isCloseToZero(a) || noPrevious;
        // blendWeight(1, b) makes the sharpen strength depend on the value alone; opacity only
        // blends the result with the old value.
        return clampUnit(blend(c, sharpen(c, blendWeight(1.0F, b)), a));
    case PAINT_MODE_SMOOTH: {
        skip = noPrevious;
        if (skip)
            return c;
        float average = 0.0F;
        neighbourAverage(task, vertex, 1, &average);
        // Smoothing folds opacity and value into one blend factor.
        return clampUnit(blend(c, average, blendWeight(a, b)));
    }
    default:
        VRDL2_ASSERT_TEXT(false, "false");
        // An unknown mode leaves the vertex unchanged.
        skip = true;
        return c;
    }
}

// ---- influence weights

// Per-slice buffers: created once per slice, never inside the vertex loop.
struct SliceBuffers {
    // Built only for replace, add and scale, from the painted column.
    Normalization::Mask othersMask;
    // average and used are smoothing scratch space of mapped entries, sized only in smooth mode.
    SimpleBuffer<float> average;
    SimpleBuffer<bool> used;
    // Prepared only when the influence limit applies.
    WeightsLimit::Limiter limiter;
};

void replaceAddScale(const ApplyPaintValuesTask& task, float* row, const float* previous,
                     unsigned int capacity, float a, float b, const SliceBuffers& buffers) {
    // Only the painted column is computed; the other columns change only through redistribution or
    // capping.
    const unsigned int k = task.paintedColumn;
    const float p = previous[k];
    const float x = clampUnit(blend(p, modeValue(task.settings.mode, p, b), a));
    row[k] = x;
    // Redistribution happens only when the painted weight went down; the row is brought back to
    // its stroke-start sum.
    if (task.redistribute && x < p) {
        // s is the stroke-start row sum. Example: start row [1, 0], column 0 painted down to 0.4.
        // Then s = 1 equals p, so column 0 keeps 1.
        const float s = Normalization::rowSum(previous, capacity);
        // The painted influence held all the vertex's weight: there is nowhere to give it.
        if (Normalization::isCloseTo(s, p))
            row[k] = p;
        else
            Normalization::normalizeToExactSum_masked(row, capacity, s, buffers.othersMask.get());
        // The redistributed row already has its target sum, so the capping below is skipped.
        return;
    }
    // Reached when the weight rose or redistribution is off; raising one column of a full row can
    // push the sum above 1.
    Normalization::capWeightsToMaxValue_masked(row, capacity, 1.0F, buffers.othersMask.get());
}

void smooth(const ApplyPaintValuesTask& task, unsigned int vertex, float* row,
            const float* previous, unsigned int capacity, unsigned int mapped, float a, float b,
            SliceBuffers& buffers) {
    float* average = buffers.average.get();
    // Only mapped columns are averaged and blended; columns from mapped up to capacity keep what
    // the row already holds.
    neighbourAverage(task, vertex, mapped, average);
    if (task.settings.fixedInfluencesPerVertex) {
        bool* used = buffers.used.get();
        for (unsigned int j = 0; j < mapped; ++j)
            used[j] = previous[j] > 1e-4F;
        Influences::removeUnusedWeightsKeepingOverallSum(average, used, mapped);
    }
    const float t = blendWeight(a, b);
    for (unsigned int j = 0; j < mapped; ++j)
        row[j] = clampUnit(blend(previous[j], average[j], t));
    // Blending can leave the row summing above 1, so the whole row is capped.
    Normalization::capWeightsToMaxValue(row, capacity, 1.0F);
}

void sharpenRow(float* row, const float* previous, unsigned int capacity, unsigned int mapped,
                float a, float b) {
    // s is the previous row's sum; a row summing to near zero is left unchanged.
    const float s = Normalization::rowSum(previous, capacity);
    if (Normalization::isCloseToZero(s))
        return;
    const float t = blendWeight(a, b);
    // The vertex's empty share is sharpened like an influence, so a row summing below 1 keeps
    // an empty share.
    float d = sharpen(1.0F - clampUnit(s), t);
    for (unsigned int j = 0; j < mapped; ++j) {
        const float e = sharpen(previous[j], t);
        row[j] = e;
        d += e;
    }
    // Dividing by d makes the sharpened influences plus the sharpened empty share sum to 1, so the
    // row itself sums to 1 minus that share.
    const float factor = 1.0F / d;
    for (unsigned int j = 0; j < mapped; ++j)
        row[j] *= factor;
}

} // namespace

void listOperation(const VertexSubrange& slice, const ApplyPaintValuesTask& task) {
    // Writes straight into the list; the vertex indexes both the list and the stroke cache.
    float* target = task.targetList->getWeights();
    const float* opacity = task.strokeCache.strokeOpacity.data();
    const float* value = task.strokeCache.strokeValue.data();
    slice.forEach([&](unsigned int vertex) {
        bool skip = false;
        const float result = listValue(task, vertex, opacity[vertex], value[vertex], skip);
        if (!skip)
            target[vertex] = result;
    });
}

void influenceOperation(const VertexSubrange& slice, const ApplyPaintValuesTask& task) {
    InfluenceWeightsMap& weights = task.layer->influenceWeightList;
    const unsigned int capacity = weights.getNumInfluences();
    const unsigned int mapped = weights.getNumMappedInfluences();
    const std::int32_t mode = task.settings.mode;
    // The limit applies only when it is set (nonzero) and below the mapped influence count;
    // otherwise no row can exceed it.
    const bool limit = task.influencesLimit != 0 && task.influencesLimit < mapped;

    SliceBuffers buffers;
    // Sharpen needs none of these buffers, and smooth needs no mask.
    if (mode == PAINT_MODE_SMOOTH) {
        buffers.average.resize(mapped);
        buffers.used.resize(mapped);
    } else if (!task.smoothOrSharpen) {
        buffers.othersMask = Normalization::makeMask(capacity, task.paintedColumn);
    }
    if (limit)
        buffers.limiter.prepare(mapped);

    const float* opacity = task.strokeCache.strokeOpacity.data();
    const float* value = task.strokeCache.strokeValue.data();
    slice.forEach([&](unsigned int vertex) {
        float* row = weights.getVertWeights(vertex);
        // For replace, add and scale, previous is the stroke-start row; for smooth and sharpen, it
        // is the row copied before this iteration.
        const float* previous = task.previous.row(vertex);
        const float a = opacity[vertex];
        const float b = value[vertex];
        switch (mode) {
        case PAINT_MODE_REPLACE:
        case PAINT_MODE_ADD:
        case PAINT_MODE_SCALE:
            replaceAddScale(task, row, previous, capacity, a, b, buffers);
            break;
        case PAINT_MODE_SMOOTH:
            smooth(task, vertex, row, previous, capacity, mapped, a, b, buffers);
            break;
        case PAINT_MODE_SHARPEN:
            sharpenRow(row, previous, capacity, mapped, a, b);
            break;
        default:
            VRDL2_ASSERT_TEXT(false, "false");
            // Returning from the lambda skips only this vertex, including its limit; the slice
            // goes on to the next vertex.
            return;
        }
        // The limit runs after every mode, on the row just written.
        if (limit)
            buffers.limiter.applyLimit(row, task.influencesLimit);
    });
}

} // namespace ApplyPaintValues
