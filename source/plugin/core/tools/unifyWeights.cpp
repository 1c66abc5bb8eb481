/*
 * Pulls the weights of the selected vertices of a layer toward one shared distribution per
 * connected patch. A point cloud of the manager's input mesh floods outward from each vertex, and
 * join adds every selected vertex it reaches to the current cluster, summing its row there. The
 * current cluster is reset between seeds unless single cluster mode is on, in which case every
 * reached vertex shares one cluster. The sums are then normalized, the before-image is saved, and
 * blendTowardClusters moves each row toward its cluster.
 */
#include "core/tools/unifyWeights.h"

#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/tools/UnifyWeightsOptions.h"

#include <cstdint>
#include <vector>

namespace {

// Vertices below this selection weight neither join a cluster nor connect one.
constexpr float SELECTED_THRESHOLD = 0.001f;
// Marks vertices no cluster holds, and a flood that has not created its cluster yet, so a seed
// that joins nothing creates no cluster.
constexpr std::int32_t NO_CLUSTER = -1;

// With allVerts every vertex counts fully; a vertex past the stored weights counts as unselected.
float selectionWeightOf(const SelectionWeight& selection, unsigned int vertex) {
    if (selection.allVerts())
        return 1.0f;
    return vertex < selection.weights.size ? *selection.weights.get(vertex) : 0.0f;
}

// Cluster accumulators as one flat array, one row of `columns` values per cluster.
struct Clusters {
    explicit Clusters(unsigned int columns) : columns(columns) {}

    // Appends a zeroed row and an unusable flag and answers the new index; with 3 columns, the
    // second cluster's row starts at sums[3].
    std::int32_t create() {
        sums.resize(sums.size() + columns, 0.0f);
        usable.push_back(false);
        return static_cast<std::int32_t>(usable.size() - 1);
    }
    float* row(std::int32_t cluster) { return sums.data() + std::size_t(cluster) * columns; }

    // Each cluster becomes its distribution; one whose sum is 0 has none and stays unusable.
    void normalize() {
        for (std::size_t c = 0; c < usable.size(); ++c) {
            float* values = row(static_cast<std::int32_t>(c));
            double sum = 0.0;
            for (unsigned int k = 0; k < columns; ++k)
                sum += values[k];
            // The sum is taken in double: a row {2, 1, 1} becomes {0.5, 0.25, 0.25} and its
            // cluster usable, while an all-zero row is left as it is.
            if (sum == 0.0)
                continue;
            for (unsigned int k = 0; k < columns; ++k)
                values[k] = static_cast<float>(values[k] / sum);
            usable[c] = true;
        }
    }

    unsigned int columns;
    std::vector<float> sums;
    std::vector<bool> usable;
};

struct UnifyState {
    UnifyState(InfluenceWeightsMap& weights, const SelectionWeight& selection, unsigned int rows)
        : weights(weights), selection(selection), clusters(weights.getNumMappedInfluences()),
          clusterOf(rows, NO_CLUSTER) {
        changed.changeType = VertexRange::CHANGE_WEIGHTS;
    }

    InfluenceWeightsMap& weights;
    const SelectionWeight& selection;
    Clusters clusters;
    std::vector<std::int32_t> clusterOf;
    std::int32_t current = NO_CLUSTER;
    VertexRange changed;

    // The flood's visitor: whether to continue through this vertex.
    bool join(unsigned int vertex) {
        // Returning false stops the flood at this vertex, so unselected vertices and vertices past
        // the layer's rows separate the patches.
        if (vertex >= clusterOf.size() || selectionWeightOf(selection, vertex) < SELECTED_THRESHOLD)
            return false;
        changed.addVertex(vertex);
        // The cluster is made when the first vertex joins, so a seed whose flood joins nothing
        // adds no row.
        if (current == NO_CLUSTER)
            current = clusters.create();
        clusterOf[vertex] = current;
        float* sum = clusters.row(current);
        const float* row = weights.getVertWeights(vertex);
        for (unsigned int k = 0; k < clusters.columns; ++k)
            sum[k] += row[k];
        return true;
    }
};

void blendTowardClusters(UnifyState& state, double overallEffect) {
    const unsigned int columns = state.clusters.columns;
    for (unsigned int vertex = 0; vertex < state.clusterOf.size(); ++vertex) {
        const std::int32_t cluster = state.clusterOf[vertex];
        if (cluster == NO_CLUSTER || !state.clusters.usable[cluster])
            continue;
        // With selection 1 and effect 0.5, t is 0.5, so a value 0.2 with target 0.6 becomes 0.4;
        // vertices in unusable clusters keep their rows.
        const float t =
            static_cast<float>(selectionWeightOf(state.selection, vertex) * overallEffect);
        const float* target = state.clusters.row(cluster);
        float* row = state.weights.getVertWeights(vertex);
        for (unsigned int k = 0; k < columns; ++k)
            row[k] = (1.0f - t) * row[k] + target[k] * t;
    }
}

} // namespace

MStatus unifyWeights(SkinLayer& layer, LayerWeightsChange& change, const SelectionWeight& selection,
                     const UnifyWeightsOptions& options) {
    SkinLayerManager& manager = layer.getManager();
    FlushUpdates scope(manager);
    SurfaceNeighbourPointCloud cloud;
    const MStatus status = cloud.init(manager.getInputMesh());
    if (!status)
        return status;

    InfluenceWeightsMap& weights = layer.influenceWeightList;
    // A layer without rows holds nothing to unify.
    const unsigned int rows = weights.isInitialized() ? weights.getNumVerts() : 0;
    // With no rows, clusterOf is empty, so join refuses every vertex and nothing changes.
    UnifyState state(weights, selection, rows);

    const auto visitor = [&state](unsigned int vertex) { return state.join(vertex); };
    for (unsigned int seed = 0; seed < cloud.getVertexCount(); ++seed) {
        if (!options.singleClusterMode)
            state.current = NO_CLUSTER;
        cloud.iterate(seed, visitor);
    }
    state.clusters.normalize();

    state.changed.rebuildSortedCache();
    // Saved before the blend so that the change holds each changed vertex's weights as they were.
    change.weights.saveUndoInfo(state.changed);
    blendTowardClusters(state, options.overallEffect);
    layer.wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
    return MS::kSuccess;
}
