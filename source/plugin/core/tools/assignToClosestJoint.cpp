/*
 * Moves a layer's weights toward each vertex's nearest bone. assignToClosestJoint checks the skin
 * cluster, the influences and the mesh size before anything changes. It then saves every vertex's
 * before-image, gives the layer a column per chosen influence, builds the segments once, and hands
 * the vertices to a parallel pass. In that pass assignVertices writes only its own subrange's
 * rows, and closestInfluence picks each winner from the shared segments.
 */
#include "core/tools/assignToClosestJoint.h"

#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/SkinClusterInfo.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/threading2.h"
#include "core/tools/InfluenceSegment.h"
#include "core/tools/ToolArguments.h"

#include <maya/MFnMesh.h>

#include <limits>
#include <string>

namespace {

// What the parallel pass shares: read-only except for the rows of the task's own vertices.
struct CalcWeightsData {
    InfluenceWeightsMap& weights;
    const SelectionWeight& selection;
    const std::vector<InfluenceSegment>& segments;
    const float* points;
};

// The selection may come from a mesh with fewer vertices than the layer has rows; those rows
// count as unselected.
float selectionWeightOf(const SelectionWeight& selection, unsigned int vertex) {
    if (selection.allVerts())
        return 1.0f;
    return vertex < selection.weights.size ? *selection.weights.get(vertex) : 0.0f;
}

// The first segment wins ties: a later one must be strictly nearer.
unsigned int closestInfluence(const float* point, const std::vector<InfluenceSegment>& segments) {
    float best = std::numeric_limits<float>::infinity();
    // segments is never empty here: checkInfluences refuses an empty list, and each influence
    // yields at least one segment.
    unsigned int winner = segments.front().influence;
    for (const InfluenceSegment& segment : segments) {
        const float distance = distanceToSegment(point, segment);
        if (distance < best) {
            best = distance;
            winner = segment.influence;
        }
    }
    return winner;
}

void assignVertices(const VertexSubrange& subrange, CalcWeightsData& data) {
    const unsigned int columns = data.weights.getNumMappedInfluences();
    const unsigned int* logical = data.weights.inflPhysicalToLogical.data();
    subrange.forEach([&](unsigned int vertex) {
        const float s = selectionWeightOf(data.selection, vertex);
        // Rows of unselected vertices are not written at all.
        if (s <= 0.0f)
            return;
        const unsigned int winner =
            closestInfluence(data.points + std::size_t(vertex) * 3, data.segments);
        float* row = data.weights.getVertWeights(vertex);
        for (unsigned int c = 0; c < columns; ++c) {
            const float target = logical[c] == winner ? 1.0f : 0.0f;
            // A linear blend toward full weight on the winner. With s = 0.5, a winner column at
            // 0.4 becomes 0.7 and another column at 0.6 becomes 0.3; with s = 1 the row becomes 1
            // on the winner and 0 elsewhere.
            row[c] = row[c] * (1.0f - s) + target * s;
        }
    });
}

MStatus checkInfluences(SkinClusterInfo& info, const std::vector<unsigned int>& influences) {
    if (influences.empty())
        return ToolArguments::invalid("\"influences\" names no influence");
    // An index the skin cluster does not have would also size the layer's lookup table to it.
    for (const unsigned int influence : influences) {
        if (info.getInfluenceByLogicalId(influence) == nullptr)
            return ToolArguments::invalid("\"influences\": the skin cluster has no influence " +
                                          std::to_string(influence));
    }
    return MS::kSuccess;
}

} // namespace

MStatus assignToClosestJoint(SkinLayer& layer, LayerWeightsChange& change,
                             const std::vector<unsigned int>& influences,
                             const SelectionWeight& selection) {
    SkinLayerManager& manager = layer.getManager();
    if (!manager.hasSkinCluster())
        return MStatus(MS::kFailure, "\"target\" has no skin cluster to take joints from");
    SkinClusterInfo info(manager.getSkinCluster());
    MStatus status = checkInfluences(info, influences);
    if (!status)
        return status;

    MFnMesh mesh(manager.getInputMesh(), &status);
    if (!status)
        return status;
    const float* points = mesh.getRawPoints(&status);
    if (!status)
        return status;
    InfluenceWeightsMap& weights = layer.influenceWeightList;
    const unsigned int vertexCount = weights.getNumVerts();
    // The raw points are read at vertex × 3 for every row, so the mesh needs at least as many
    // vertices as the layer has rows; extra vertices are ignored.
    if (vertexCount == 0 || static_cast<unsigned int>(mesh.numVertices()) < vertexCount)
        return MStatus(MS::kFailure, "\"layer\" has no rows for the target's vertices");

    // All checks come before this scope and the undo save, so a refused call leaves the layer and
    // the change record untouched.
    FlushUpdates scope(manager);
    VertexRange range;
    range.setToAllVerts(vertexCount);
    range.changeType = VertexRange::CHANGE_WEIGHTS;
    // Every row is saved, selected or not, since which rows change is only decided inside the
    // parallel pass.
    change.weights.saveUndoInfo(range);

    weights.reserveInfluenceMappingMemory(static_cast<unsigned int>(influences.size()), true);
    for (const unsigned int influence : influences)
        weights.addInfluenceMapping(influence);

    std::vector<InfluenceSegment> segments;
    precalcInfluenceShapes(info, influences, segments);

    CalcWeightsData data{weights, selection, segments, points};
    ParallelVertexRange2::run(assignVertices, range, data);
    // The whole range is reported as changed, since the pass does not collect which rows it wrote.
    layer.vertexRangeChanged(range);
    return MS::kSuccess;
}
