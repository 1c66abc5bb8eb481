#include "core/LayerDataPayload.h"

#include "core/BinaryStreamReader.h"
#include "core/SkinLayerManager.h"
#include "core/StoredDataError.h"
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
// come out as a plain comparison of doubles would have them.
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
    } cases[] = {
        {"zero", 0.0, true},
        {"negative zero", -0.0, true},
        {"smallest positive", tiny, true},
        {"one", 1.0, true},
        {"just below one", std::nextafter(1.0, 0.0), true},
        {"just above one", std::nextafter(1.0, 2.0), false},
        {"smallest negative", -tiny, false},
        {"minus one", -1.0, false},
        {"two", 2.0, false},
        {"infinity", inf, false},
        {"minus infinity", -inf, false},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), false},
        {"negative NaN", -std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes patched = payload;
        std::memcpy(&patched[offset], &c.value, sizeof(double));
        BinaryStreamReader reader(patched.data(), patched.size(), DATA_VERSION_CURRENT);
        if (c.accepted)
            EXPECT_NO_THROW(LayerDataPayload::decode(reader));
        else
            EXPECT_THROW(LayerDataPayload::decode(reader), StoredDataError);
    }
}

} // namespace
