/*
 * Header-only builders for influence weights map tests. makeMap sizes a map and maps logical
 * influences to columns in order, setRow and row write and read one vertex's weights through the
 * raw pointer from getVertWeights, and rowsNear compares rows as a gtest assertion result that
 * names the first differing weight. hostArray copies values into a Maya MDoubleArray.
 */
#pragma once

// Small builders for tests of the influence weights map and its users.

#include "core/SkinLayerWeightList.h"

#include <maya/MDoubleArray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace weights_test {

// A map of numVerts rows whose columns hold the given logical influences, in order.
inline InfluenceWeightsMap makeMap(unsigned int numVerts,
                                   const std::vector<unsigned int>& logicals) {
    InfluenceWeightsMap map;
    // The map is resized before the mappings are added, with one column per logical influence.
    map.resize(numVerts, static_cast<unsigned int>(logicals.size()), false);
    for (unsigned int logical : logicals)
        map.addInfluenceMapping(logical);
    return map;
}

inline void setRow(InfluenceWeightsMap& map, unsigned int vertex, const std::vector<float>& row) {
    float* weights = map.getVertWeights(vertex);
    // Writes only row.size() entries. Any later columns keep their old values, and the caller must
    // not pass more entries than the map has columns.
    for (std::size_t i = 0; i < row.size(); ++i)
        weights[i] = row[i];
}

// Every column of the row, capacity included.
inline std::vector<float> row(const InfluenceWeightsMap& map, unsigned int vertex) {
    const float* weights = map.getVertWeights(vertex);
    // Copies getNumInfluences() columns, so unused capacity is included in the returned row.
    return std::vector<float>(weights, weights + map.getNumInfluences());
}

inline std::vector<unsigned int> firstLogicals(unsigned int count) {
    std::vector<unsigned int> logicals(count);
    std::iota(logicals.begin(), logicals.end(), 0u);
    return logicals;
}

inline ::testing::AssertionResult rowsNear(const std::vector<float>& actual,
                                           const std::vector<float>& expected,
                                           float tolerance = 1e-6f) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << "row has " << actual.size() << " weights, expected " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // Written as a negated comparison so that a NaN in either row counts as a mismatch.
        if (!(std::abs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "weight " << i << " is " << actual[i] << ", expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

inline MDoubleArray hostArray(const std::vector<double>& values) {
    return MDoubleArray(values.data(), static_cast<unsigned int>(values.size()));
}

} // namespace weights_test
