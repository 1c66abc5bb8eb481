#pragma once

// A stored layer tree, decoded but not yet applied to any manager. Loading decodes the whole
// payload into one of these first, so damaged data is refused before the manager is touched;
// applying then moves the weight arrays into the new layers without copying them again.

#include "core/SkinLayerWeightList.h"
#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/MirrorOptions.h"

#include <string>
#include <utility>
#include <vector>

struct StoredLayer {
    std::string name;
    bool enabled = true;
    float opacity = 1.0f;
    SkinLayerWeightList mask;
    SkinLayerWeightList dqWeights;
    // Only meaningful when hasWeights: a map stored for another vertex count, or a group
    // layer's empty map, leaves the layer's own weights as a new layer has them.
    InfluenceWeightsMap weights;
    bool hasWeights = false;
    // Which parts are mirrored; the direction is not stored.
    Transfer::MirrorOptions effects;
    // Bottom child first, as they are mixed.
    std::vector<StoredLayer> children;
};

struct StoredLayerTree {
    unsigned int meshVertCount = 0;
    // Only its children are stored.
    StoredLayer root;
    // (logical influence, its mirror counterpart).
    std::vector<std::pair<unsigned int, unsigned int>> mirrorInfluenceAssociations;
    unsigned int influenceLimitPerVert = 0;
    float pruneWeightsFilterThreshold = 0.0f;

    // Versions before 12 carry no mirror configuration; the manager keeps its own then.
    bool hasMirrorConfiguration = false;
    double mirrorWidth = 0.1;
    int axis = 0;
    int vertexTransferMode = 0;
    Transfer::InfluencesMapping influencesMapping;

    // What decoding brought into range, one text per layer or part; shown once the tree is
    // applied.
    std::vector<std::string> warnings;
};
