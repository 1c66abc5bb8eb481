#pragma once

// Turns the layer tree of one manager into the skin cluster's weights. Edits never write the
// skin cluster: they report which vertices and which kind of data changed, and the layer and its
// ancestors become dirty. applyChanges (run when the outermost update scope closes) then mixes
// every dirty layer's children into it for the pending vertices only, filters the root's rows
// (influence limit, prune) and writes those vertices to the skin cluster.
//
// Mixing runs in slices on the host thread pool. All allocation, influence mapping and parent
// column caching happens on the calling thread before the slices start; a slice only reads the
// tree and writes the rows of its own vertices.

#include "core/vertexrange.h"
#include "core/weightsLimit.h"

#include <maya/MDoubleArray.h>

#include <unordered_set>
#include <vector>

class SkinLayer;
class SkinLayerManager;

class Flattener {
public:
    // Pending ranges up to this size are mixed on the calling thread: handing a few rows to the
    // pool costs more than mixing them.
    static constexpr unsigned int MAX_SERIAL_MIX_VERTICES = 15;

    explicit Flattener(SkinLayerManager& manager) : manager(manager) {}
    Flattener(const Flattener&) = delete;
    Flattener& operator=(const Flattener&) = delete;

    // All vertices are pending with these change-type bits; the layer and its ancestors become
    // dirty.
    void wholeLayerChanged(SkinLayer& layer, unsigned int changeType);
    // The range (with its own change-type bits) joins the pending vertices.
    void vertexRangeChanged(SkinLayer& layer, const VertexRange& range);
    // Marks the layer and its ancestors, stopping at the first one already dirty: a dirty layer's
    // ancestors are dirty already.
    static void setLayerDirty(SkinLayer* layer);

    // Mixes, filters and writes the pending vertices, then forgets them.
    void applyChanges();
    // Every vertex becomes pending, and the next write covers every influence of the skin
    // cluster, those the stack leaves at 0 included: the skin cluster is new to the stack.
    void rewriteSkinCluster();

    // Chooses the write path: per plug when some influence of the skin cluster has no valid DAG
    // path (the skin-cluster function set cannot address it), else the function set.
    void detectWriteMode();
    bool isWriteViaPlugs() const { return writeViaPlugs; }

    const VertexRange& getPendingChanges() const { return pendingChanges; }
    // Logical influences written for every pending vertex by the last write.
    const std::unordered_set<unsigned int>& getInfluencesToWrite() const {
        return influencesToWrite;
    }

private:
    void collectInfluencesBeforeMixing(bool rootInitialized);
    void resetRootDqWeights();
    void mix();
    void remixGroupEffects(bool rootInitialized);
    void writeResults(bool rootInitialized);

    SkinLayerManager& manager;
    // Reused value buffer of the skin-cluster function set write.
    MDoubleArray weightsBuffer;
    VertexRange pendingChanges;
    std::unordered_set<unsigned int> influencesToWrite;
    bool writeViaPlugs = true;
    bool writeAllInfluences = false;
    // One influence limiter per parallel slice, prepared before the slices start.
    std::vector<WeightsLimit::Limiter> sliceLimiters;
};
