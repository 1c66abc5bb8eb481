#pragma once

// A layer manager without a skin cluster (writes do nothing, so the root layer's rows are what
// would be written), with helpers to build trees and read rows by logical influence.

#include "core/FlushUpdates.h"
#include "core/SkinLayerManager.h"

#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace layers_test {

using Row = std::map<unsigned int, float>;

// A new layer appended on top of the parent's children.
inline SkinLayer* addLayer(SkinLayerManager& manager, SkinLayer* parent,
                           const std::string& name = "layer") {
    SkinLayer* layer = manager.createLayer(SkinLayer::UNDEFINED_LAYER_ID);
    layer->setName(name);
    layer->setParent(parent, -1);
    return layer;
}

// Replaces the weights of one vertex, by logical influence; influences the map lacks are added.
inline void setRow(InfluenceWeightsMap& map, unsigned int vertex, const Row& weights) {
    for (const auto& entry : weights)
        map.addInfluenceMapping(entry.first);
    // A map without rows already holds nothing anywhere.
    if (!map.isInitialized())
        return;
    float* row = map.getVertWeights(vertex);
    for (unsigned int c = 0; c < map.getNumInfluences(); ++c)
        row[c] = 0.0f;
    for (const auto& entry : weights)
        *map.getLogicalInfluence(entry.first, vertex) = entry.second;
}

inline void setAllRows(InfluenceWeightsMap& map, const Row& weights) {
    for (unsigned int v = 0; v < map.getNumVerts(); ++v)
        setRow(map, v, weights);
}

// The non-zero weights of a vertex by logical influence; empty for a map without rows.
inline Row rowOf(const InfluenceWeightsMap& map, unsigned int vertex) {
    Row result;
    if (!map.isInitialized())
        return result;
    for (unsigned int c = 0; c < map.getNumMappedInfluences(); ++c) {
        const float w = *map.getVertWeights(vertex, c);
        if (w != 0.0f)
            result[map.inflPhysicalToLogical[c]] = w;
    }
    return result;
}

inline ::testing::AssertionResult rowsNear(const Row& actual, const Row& expected,
                                           float tolerance = 1e-5f) {
    auto describe = [](const Row& row) {
        std::string text = "{";
        for (const auto& entry : row)
            text += " " + std::to_string(entry.first) + ":" + std::to_string(entry.second);
        return text + " }";
    };
    Row keys = actual;
    keys.insert(expected.begin(), expected.end());
    for (const auto& entry : keys) {
        const auto a = actual.find(entry.first);
        const auto e = expected.find(entry.first);
        const float av = a == actual.end() ? 0.0f : a->second;
        const float ev = e == expected.end() ? 0.0f : e->second;
        if (!(std::abs(av - ev) <= tolerance))
            return ::testing::AssertionFailure()
                   << "influence " << entry.first << " is " << av << ", expected " << ev << "; row "
                   << describe(actual) << ", expected " << describe(expected);
    }
    return ::testing::AssertionSuccess();
}

// Everything an undoable weights edit can touch, compared exactly: undo copies floats back,
// it never computes them.
struct ListState {
    bool initialized = false;
    std::vector<float> weights;
    bool operator==(const ListState& o) const {
        return initialized == o.initialized && weights == o.weights;
    }
};

struct LayerState {
    std::vector<Row> rows;
    ListState mask;
    ListState dq;
    bool operator==(const LayerState& o) const {
        return rows == o.rows && mask == o.mask && dq == o.dq;
    }
};

inline ListState listState(const SkinLayerWeightList& list) {
    ListState state;
    state.initialized = list.isInitialized();
    if (state.initialized)
        state.weights.assign(list.getWeights(), list.getWeights() + list.getSize());
    return state;
}

inline LayerState stateOf(const SkinLayer& layer, unsigned int vertexCount) {
    LayerState state;
    for (unsigned int v = 0; v < vertexCount; ++v)
        state.rows.push_back(rowOf(layer.influenceWeightList, v));
    state.mask = listState(layer.mask);
    state.dq = listState(layer.dqWeights);
    return state;
}

// The host pool is up for the whole test, as it is while the plug-in is loaded.
class LayerManagerTest : public ::testing::Test {
protected:
    explicit LayerManagerTest(unsigned int vertexCount = 20) : vertexCount(vertexCount) {}

    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
        manager.setMeshVertCount(vertexCount);
    }
    void TearDown() override { MThreadPool::release(); }

    SkinLayer& root() { return *manager.getRootLayer(); }
    Row rootRow(unsigned int vertex) { return rowOf(root().influenceWeightList, vertex); }
    // Mixes everything pending, as closing a command's scope does.
    void flush() { FlushUpdates scope(manager); }

    const unsigned int vertexCount;
    SkinLayerManager manager;
};

} // namespace layers_test
