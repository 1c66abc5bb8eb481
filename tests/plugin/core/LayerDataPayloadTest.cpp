#include "core/LayerDataPayload.h"

#include "core/BinaryStreamReader.h"
#include "core/SkinLayerManager.h"
#include "core/StoredDataError.h"
#include "core/normalization.h"
#include "layerDataTestUtils.h"
#include "layerTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

using layers_test::addLayer;
using layers_test::Bytes;
using layers_test::payloadOf;
using layers_test::setRow;

// Stored weights are checked on their bits while they are narrowed; the edges of [0, 1] must
// come out as a plain comparison of doubles would have them: values outside are clamped, with a
// warning, and values inside (up to the limit of a normalized row sum) load as they are.
TEST(LayerDataPayloadTest, StoredWeightsAreFractionsDownToTheLastBit) {
    // Three vertices so the weight column is longer than one vector lane.
    SkinLayerManager manager;
    manager.setMeshVertCount(3);
    SkinLayer* layer = addLayer(manager, manager.getRootLayer(), "L");
    for (unsigned int v = 0; v < 3; ++v)
        setRow(layer->influenceWeightList, v, {{2, 0.75f}});
    const Bytes payload = payloadOf(manager);
    const double stored = 0.75;
    // The last vertex's weight.
    const std::size_t offset =
        payload.rfind(std::string(reinterpret_cast<const char*>(&stored), sizeof(double)));
    ASSERT_NE(offset, std::string::npos);

    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const struct {
        const char* name;
        double value;
        bool accepted;
        float loaded;
    } cases[] = {
        {"zero", 0.0, true, 0.0f},
        {"negative zero", -0.0, true, 0.0f},
        {"smallest positive", tiny, true, 0.0f},
        {"one", 1.0, true, 1.0f},
        {"just below one", std::nextafter(1.0, 0.0), true, 1.0f},
        // Float arithmetic leaves values a few ulps above 1, as it leaves row sums.
        {"just above one", std::nextafter(1.0, 2.0), true, 1.0f},
        {"one float ulp above one", std::nextafter(1.0f, 2.0f), true, std::nextafter(1.0f, 2.0f)},
        {"the limit", Normalization::NORMALIZED_SUM_LIMIT, true,
         Normalization::NORMALIZED_SUM_LIMIT},
        {"just above the limit", std::nextafter(double(Normalization::NORMALIZED_SUM_LIMIT), 2.0),
         false, 1.0f},
        {"smallest negative", -tiny, false, 0.0f},
        {"minus one", -1.0, false, 0.0f},
        {"two", 2.0, false, 1.0f},
        {"infinity", inf, false, 1.0f},
        {"minus infinity", -inf, false, 0.0f},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), false, 0.0f},
        {"negative NaN", -std::numeric_limits<double>::quiet_NaN(), false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes patched = payload;
        std::memcpy(&patched[offset], &c.value, sizeof(double));
        BinaryStreamReader reader(patched.data(), patched.size(), DATA_VERSION_CURRENT);
        const StoredLayerTree tree = LayerDataPayload::decode(reader);
        EXPECT_EQ(tree.warnings.empty(), c.accepted);
        ASSERT_EQ(tree.root.children.size(), 1u);
        const InfluenceWeightsMap& weights = tree.root.children[0].weights;
        EXPECT_EQ(*weights.getLogicalInfluence(2, 2), c.loaded);
        EXPECT_EQ(*weights.getLogicalInfluence(2, 0), 0.75f);
    }
}

} // namespace
