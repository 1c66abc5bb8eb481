/*
 * Tests the stored form of skin layer stacks: the binary record a SkinLayerData value writes and
 * reads, its chunked base64 text form, and what happens when the data is given to a
 * SkinLayerManager. Reading with readBinary or readASCII only keeps the bytes as pending data.
 * setValue on a manager then decodes them through LayerDataPayload, builds the layer tree and
 * mixes weights into the root, with warnings and errors caught by capturedDisplay. Data that is
 * damaged, too old or too new, too large for memory or made for another vertex count leaves the
 * manager with only its root. In those cases the manager keeps the bytes, and each later save
 * writes them back unchanged.
 */
#include "core/SkinLayerData.h"

#include "core/BinaryStreamReader.h"
#include "core/LayerDataPayload.h"
#include "core/SkinLayerManager.h"
#include "core/StatusException.h"
#include "core/StoredDataError.h"
#include "core/vertexrange.h"
#include "layerDataTestUtils.h"
#include "layerTestUtils.h"

#include <maya/MArgList.h>
#include <maya/MStringArray.h>
#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::Bytes;
using layers_test::capturedDisplay;
using layers_test::fromHex;
using layers_test::payloadOf;
using layers_test::readRecord;
using layers_test::recordOf;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;
using layers_test::writeRecord;

// The two-vertex example: one leaf "L" with weights 1.0 and 0.5 for logical influence 5,
// everything else default.
const char* const EXAMPLE_HEX = R"(
    02 00 00 00  01 00 00 00
    01 00 00 00 4C  01 00 00 00  00 00 00 00 00 00 F0 3F
    00 00 00 00  00 00 00 00
    02 00 00 00  01 00 00 00  05 00 00 00
    00 00 00 00 00 00 F0 3F  00 00 00 00 00 00 E0 3F
    00 00 00  00 00 00 00
    00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00
    9A 99 99 99 99 99 B9 3F  01 00 00 00 78
    0C 00 00 00 63 6C 6F 73 65 73 74 50 6F 69 6E 74  00 00 00 00)";

// Offsets into the example.
constexpr std::size_t EXAMPLE_ENABLED = 13;
// Byte offsets of sections in the example. The version test cuts the example at the mirror
// configuration to make a version 11 payload, then removes the three bytes at the effects offset
// to make a version 10 payload.
constexpr std::size_t EXAMPLE_EFFECTS = 61;
constexpr std::size_t EXAMPLE_MIRROR_CONFIGURATION = 84;

// Every test gets a fresh thread pool in SetUp and releases it in TearDown. Death tests use
// gtest's threadsafe style, which re-runs the test binary for the child process rather than
// forking the current one.
class SkinLayerDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
    }
    void TearDown() override { MThreadPool::release(); }

    // Builds the manager state whose payload must equal EXAMPLE_HEX: two vertices and one layer
    // "L" that gives influence 5 weights of 1.0 and 0.5. The whole-layer change is reported inside
    // a FlushUpdates scope on the manager.
    static void buildExample(SkinLayerManager& manager) {
        manager.setMeshVertCount(2);
        SkinLayer* layer = addLayer(manager, manager.getRootLayer(), "L");
        setRow(layer->influenceWeightList, 0, {{5, 1.0f}});
        setRow(layer->influenceWeightList, 1, {{5, 0.5f}});
        FlushUpdates scope(manager);
        layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
    }

    // Loads a scene record into the manager the way the node does; returns what was shown.
    static std::string load(SkinLayerManager& manager, const Bytes& record,
                            MStatus* readStatus = nullptr) {
        // Damage is only reported when setValue applies the bytes, not when readRecord keeps them.
        // The read status is therefore handed back through the optional pointer, and the returned
        // string holds everything shown during both steps.
        SkinLayerData data;
        return capturedDisplay([&] {
            const MStatus status = readRecord(data, record);
            if (readStatus != nullptr)
                *readStatus = status;
            data.setValue(&manager);
        });
    }

    // Collects names in the manager's getLayers order, which the round-trip test expects to start
    // with "<root>" and follow creation order.
    static std::vector<std::string> layerNames(const SkinLayerManager& manager) {
        std::vector<std::string> names;
        for (const auto& entry : manager.getLayers())
            names.push_back(entry.second->getName());
        return names;
    }
};

TEST_F(SkinLayerDataTest, TheTwoVertexExampleIs117Bytes) {
    SkinLayerManager manager;
    buildExample(manager);
    const Bytes expected = fromHex(EXAMPLE_HEX);
    // Checks the size of the hex text before the comparison, so that a typing slip in EXAMPLE_HEX
    // fails on its own.
    ASSERT_EQ(expected.size(), 117u);
    EXPECT_EQ(payloadOf(manager), expected);
}

TEST_F(SkinLayerDataTest, TheExampleLoadsBackInEveryUncompressedAndCompressedVersion) {
    const Bytes example = fromHex(EXAMPLE_HEX);
    // Version 10 has neither effects nor mirror configuration, 11 no mirror configuration.
    const Bytes v11 = example.substr(0, EXAMPLE_MIRROR_CONFIGURATION);
    const Bytes v10 = v11.substr(0, EXAMPLE_EFFECTS) + v11.substr(EXAMPLE_EFFECTS + 3);
    // Versions 13 and 14 share the version 12 payload. 14 is the compressed form, which recordOf
    // is expected to produce for that version.
    const std::vector<std::pair<int, Bytes>> cases = {
        {10, v10}, {11, v11}, {12, example}, {13, example}, {14, example}};
    for (const auto& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.first));
        SkinLayerManager manager;
        // The width is preset to 0.25 so the test can tell whether loading overwrote it: payloads
        // of version 12 and later carry 0.1, and older ones carry no width at all.
        manager.getMirrorConfiguration().mirrorWidth = 0.25;
        const std::string shown = load(manager, recordOf(c.first, c.second));
        EXPECT_EQ(shown, "");
        ASSERT_EQ(manager.getMeshVertCount(), 2u);
        ASSERT_EQ(manager.getRootLayer()->getChildren().size(), 1u);
        const SkinLayer* layer = manager.getRootLayer()->getChildren()[0];
        EXPECT_EQ(layer->getName(), "L");
        EXPECT_EQ(layer->getId(), 1);
        EXPECT_TRUE(layer->isEnabled());
        EXPECT_EQ(layer->getOpacity(), 1.0f);
        EXPECT_FALSE(layer->mask.isInitialized());
        EXPECT_FALSE(layer->dqWeights.isInitialized());
        // Vertex 1 of the layer is checked directly. Vertex 0 is checked on the root, to show that
        // weights were mixed upward on loading and not only stored.
        EXPECT_TRUE(rowsNear(rowOf(layer->influenceWeightList, 1), Row{{5, 0.5f}}));
        // Mixed into the root on loading.
        EXPECT_TRUE(
            rowsNear(rowOf(manager.getRootLayer()->influenceWeightList, 0), Row{{5, 1.0f}}));
        // Older versions leave the manager's own mirror configuration alone.
        EXPECT_DOUBLE_EQ(manager.getMirrorConfiguration().mirrorWidth, c.first >= 12 ? 0.1 : 0.25);
    }
}

// A manager with no child layers still stores its vertex count, influence limit, prune threshold,
// mirror influence associations and mirror configuration. The expected bytes pin down their
// layout.
TEST_F(SkinLayerDataTest, AManagerWithOnlyTheRootSavesItsSettings) {
    SkinLayerManager manager;
    manager.setMeshVertCount(3);
    manager.setInfluenceLimitPerVert(4);
    manager.setPruneWeightsFilterThreshold(0.5f);
    MIntArray associations;
    for (const int v : {7, 2, 2, 7})
        associations.append(v);
    manager.setMirrorInfluenceAssociations(associations);
    Transfer::LocalMirrorConfiguration& config = manager.getMirrorConfiguration();
    config.axis = VardelGlobal::AXIS_Z;
    config.vertexTransferMode = Transfer::vertexId;
    config.influencesMapping.add(3, 4);
    EXPECT_EQ(payloadOf(manager), fromHex(R"(
        03 00 00 00  00 00 00 00
        02 00 00 00  02 00 00 00 07 00 00 00  07 00 00 00 02 00 00 00
        04 00 00 00  00 00 00 00 00 00 E0 3F
        9A 99 99 99 99 99 B9 3F  01 00 00 00 7A
        08 00 00 00 76 65 72 74 65 78 49 64
        01 00 00 00  03 00 00 00 04 00 00 00)"));
}

// Builds a tree under the root: "group" with children "bottom" and "top", plus "unmasked". Layer
// IDs follow creation order: group 1, bottom 2, top 3, unmasked 4. The lookups by ID below rely on
// this order.
TEST_F(SkinLayerDataTest, ATreeWithMasksEffectsAndSettingsRoundTrips) {
    SkinLayerManager saved;
    saved.setMeshVertCount(4);
    SkinLayer* group = addLayer(saved, saved.getRootLayer(), "group");
    SkinLayer* bottom = addLayer(saved, group, "bottom");
    SkinLayer* top = addLayer(saved, group, "top");
    SkinLayer* unmasked = addLayer(saved, saved.getRootLayer(), "unmasked");
    for (unsigned int v = 0; v < 4; ++v) {
        setRow(bottom->influenceWeightList, v, {{0, 0.25f}, {3, 0.75f}});
        setRow(top->influenceWeightList, v, {{1, 1.0f}});
        setRow(unmasked->influenceWeightList, v, {{2, 1.0f}});
    }
    top->mask.resize(4, 0.5f);
    top->dqWeights.resize(4, 0.125f);
    top->setOpacity(0.7f);
    unmasked->setEnabled(false);
    Transfer::MirrorOptions options;
    options.mirrorMask = true;
    bottom->getEffects().setMirrorOptions(options);
    saved.setInfluenceLimitPerVert(3);
    saved.setPruneWeightsFilterThreshold(0.01f);
    saved.getMirrorConfiguration().axis = VardelGlobal::AXIS_Y;
    saved.getMirrorConfiguration().vertexTransferMode = Transfer::uvSpace;
    saved.getMirrorConfiguration().mirrorWidth = 2.5;
    saved.getMirrorConfiguration().influencesMapping.add(0, 1);
    saved.getMirrorConfiguration().influencesMapping.add(1, 0);
    { FlushUpdates scope(saved); }

    SkinLayerData source;
    source.setValue(&saved);
    SkinLayerData loadedData;
    // The record goes through writeRecord and readRecord, so the test covers the whole binary
    // path, not only the payload encoder.
    ASSERT_EQ(readRecord(loadedData, writeRecord(source)), MS::kSuccess);
    // After reading, the value holds bytes but no tree. setValue consumes them, and afterwards
    // nothing is pending, so a second application cannot load the same data twice.
    EXPECT_TRUE(loadedData.isRawDataPending());
    SkinLayerManager loaded;
    loadedData.setValue(&loaded);
    EXPECT_FALSE(loadedData.isRawDataPending());

    EXPECT_EQ(layerNames(loaded),
              (std::vector<std::string>{"<root>", "group", "bottom", "top", "unmasked"}));
    const SkinLayer* loadedTop = loaded.getLayerByID(3);
    EXPECT_EQ(loadedTop->getParent(), loaded.getLayerByID(1));
    EXPECT_FLOAT_EQ(loadedTop->getOpacity(), 0.7f);
    ASSERT_TRUE(loadedTop->mask.isInitialized());
    EXPECT_EQ(loadedTop->mask.getWeight(3), 0.5f);
    EXPECT_EQ(loadedTop->dqWeights.getWeight(0), 0.125f);
    EXPECT_FALSE(loaded.getLayerByID(4)->isEnabled());
    EXPECT_TRUE(loaded.getLayerByID(2)->getEffects().getMirrorOptions().mirrorMask);
    // Only mirrorMask was set on bottom, so mirrorWeights staying false shows that the effects'
    // options are stored field by field and not filled with defaults.
    EXPECT_FALSE(loaded.getLayerByID(2)->getEffects().getMirrorOptions().mirrorWeights);
    EXPECT_EQ(loaded.getInfluenceLimitPerVert(), 3u);
    EXPECT_FLOAT_EQ(loaded.getPruneWeightsFilterThreshold(), 0.01f);
    EXPECT_EQ(loaded.getMirrorConfiguration().axis, VardelGlobal::AXIS_Y);
    EXPECT_EQ(loaded.getMirrorConfiguration().vertexTransferMode, Transfer::uvSpace);
    EXPECT_DOUBLE_EQ(loaded.getMirrorConfiguration().mirrorWidth, 2.5);
    EXPECT_EQ(loaded.getMirrorConfiguration().influencesMapping.getPairs(),
              saved.getMirrorConfiguration().influencesMapping.getPairs());
    // The group stored no weights of its own: mixing restored them, and the root's.
    for (unsigned int v = 0; v < 4; ++v) {
        EXPECT_TRUE(rowsNear(rowOf(loaded.getLayerByID(1)->influenceWeightList, v),
                             rowOf(group->influenceWeightList, v)));
        EXPECT_TRUE(rowsNear(rowOf(loaded.getRootLayer()->influenceWeightList, v),
                             rowOf(saved.getRootLayer()->influenceWeightList, v)));
    }
    // Saving what was loaded gives the same bytes.
    EXPECT_EQ(payloadOf(loaded), payloadOf(saved));
}

// Influence 8 is mapped on the layer but has weight 0 at every vertex, so it must not come back.
// The mask and dq lists were never initialized, so they must not come back as initialized empty
// lists.
TEST_F(SkinLayerDataTest, UninitializedListsAndEmptyInfluencesAreNotStored) {
    SkinLayerManager saved;
    saved.setMeshVertCount(3);
    SkinLayer* layer = addLayer(saved, saved.getRootLayer(), "a");
    for (unsigned int v = 0; v < 3; ++v)
        setRow(layer->influenceWeightList, v, {{1, 1.0f}});
    // Mapped, but 0 everywhere.
    layer->influenceWeightList.addInfluenceMapping(8);
    SkinLayerManager loaded;
    load(loaded, recordOf(14, payloadOf(saved)));
    const SkinLayer* back = loaded.getLayerByID(1);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->mask.isInitialized());
    EXPECT_FALSE(back->dqWeights.isInitialized());
    EXPECT_TRUE(back->influenceWeightList.hasLogicalInfluence(1));
    EXPECT_FALSE(back->influenceWeightList.hasLogicalInfluence(8));
}

// A thousand layers weighting logical influence 1,048,575 (a scene of a few tens of
// kilobytes) load with logical-to-physical tables of a few entries each, not a table per
// layer reaching up to the index.
TEST_F(SkinLayerDataTest, LayersWeightingAFarInfluenceLoadWithSmallTables) {
    // FAR is 2^20 - 1. A table reaching up to that index would hold about a million entries per
    // layer. The check allows an average of under 2048 entries per layer, root included, so only
    // tables sized by the influences actually present pass.
    constexpr unsigned int FAR = 1048575u;
    constexpr unsigned int LAYERS = 1000;
    SkinLayerManager saved;
    saved.setMeshVertCount(2);
    for (unsigned int k = 0; k < LAYERS; ++k) {
        SkinLayer* layer = addLayer(saved, saved.getRootLayer(), "far");
        setRow(layer->influenceWeightList, 0, {{FAR, 1.0f}});
        setRow(layer->influenceWeightList, 1, {{FAR, 0.5f}});
    }
    SkinLayerManager loaded;
    load(loaded, recordOf(14, payloadOf(saved)));
    ASSERT_EQ(loaded.getLayers().size(), LAYERS + 1); // and the root
    std::size_t tableEntries = 0;
    for (const auto& entry : loaded.getLayers()) {
        const InfluenceWeightsMap& weights = entry.second->influenceWeightList;
        if (entry.second.get() != loaded.getRootLayer()) {
            // Vertex 1 holds the layer's own 0.5 weight. The root is skipped because it holds the
            // mix of all thousand layers.
            ASSERT_TRUE(rowsNear(rowOf(weights, 1), {{FAR, 0.5f}}));
        }
        tableEntries += weights.getLogicalToPhysical().size();
    }
    EXPECT_LT(tableEntries, std::size_t(LAYERS) * 2048);
}

TEST_F(SkinLayerDataTest, OnlyAnEnabledFieldOfExactlyOneEnables) {
    // Each run writes one value into the example's enabled byte. The layer is enabled only for 1,
    // and 0, 2 and 255 all load as disabled.
    for (const unsigned char value : {0, 1, 2, 255}) {
        Bytes payload = fromHex(EXAMPLE_HEX);
        payload[EXAMPLE_ENABLED] = static_cast<char>(value);
        SkinLayerManager manager;
        load(manager, recordOf(13, payload));
        ASSERT_EQ(manager.getLayers().size(), 2u);
        EXPECT_EQ(manager.getLayerByID(1)->isEnabled(), value == 1) << int(value);
    }
}

// Versions are checked as soon as the record is read, unlike damaged payloads. Below 10, including
// 0 and negative versions, the record is refused as too old, and above 14 as needing a newer
// plugin. Both give kFailure and leave nothing pending.
TEST_F(SkinLayerDataTest, VersionsOutsideTenToFourteenAreRejectedOnReading) {
    const struct {
        int version;
        const char* shown;
    } cases[] = {
        {9, "// Error: format too old //\n"},
        {0, "// Error: format too old //\n"},
        {-1, "// Error: format too old //\n"},
        {15, "// Error: failed reading skin layer data: newer Vardel plugin version required //\n"},
    };
    for (const auto& c : cases) {
        SkinLayerData data;
        MStatus status;
        const std::string shown = capturedDisplay(
            [&] { status = readRecord(data, recordOf(c.version, fromHex(EXAMPLE_HEX))); });
        EXPECT_EQ(status, MS::kFailure) << c.version;
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(data.isRawDataPending());
    }
}

// A zero-length value reads successfully as no data. Applying it leaves the manager with its root
// alone.
TEST_F(SkinLayerDataTest, AnEmptyValueReadsAsNothing) {
    SkinLayerData data;
    std::istringstream in("");
    EXPECT_EQ(data.readBinary(in, 0), MS::kSuccess);
    EXPECT_FALSE(data.isRawDataPending());
    SkinLayerManager manager;
    data.setValue(&manager);
    EXPECT_EQ(manager.getLayers().size(), 1u);
}

// The declared length is 10 bytes more than the stream holds. The read fails with "the data ends
// early" instead of keeping a partial record.
TEST_F(SkinLayerDataTest, AStreamShorterThanItsLengthIsRefused) {
    SkinLayerData data;
    const Bytes record = recordOf(13, fromHex(EXAMPLE_HEX));
    std::istringstream in(record);
    MStatus status;
    const std::string shown = capturedDisplay(
        [&] { status = data.readBinary(in, static_cast<unsigned int>(record.size() + 10)); });
    EXPECT_EQ(status, MS::kFailure);
    EXPECT_NE(shown.find("the data ends early"), std::string::npos) << shown;
    EXPECT_FALSE(data.isRawDataPending());
}

// ---- damaged data

struct Damage {
    const char* name;
    int version;
    Bytes payload;
    const char* message;
};

// Works on a copy, so one example can feed several cases. The value is written in the host's byte
// order at the given offset.
Bytes withUint(Bytes bytes, std::size_t offset, std::uint32_t value) {
    std::memcpy(&bytes[offset], &value, sizeof(value));
    return bytes;
}

Bytes withDouble(Bytes bytes, std::size_t offset, double value) {
    std::memcpy(&bytes[offset], &value, sizeof(value));
    return bytes;
}

// Appends the raw bytes of each double in the host's byte order, as the payload stores them.
Bytes doubles(std::initializer_list<double> values) {
    Bytes out;
    for (const double value : values)
        out.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return out;
}

// Data that cannot be read as a layer tree.
std::vector<Damage> damagedPayloads() {
    // Each case damages one field of the example so that decoding must stop with the named
    // message. In "large mesh without weights" the vertex count is raised and the layer's weight
    // map is cut to one vertex, its eight weight bytes removed, so no stored weights confirm the
    // count. The last three cases hand version 14 raw compressed blocks that cannot be expanded.
    const Bytes example = fromHex(EXAMPLE_HEX);
    return {
        {"truncated", 13, example.substr(0, 50), "the data ends early"},
        {"huge name", 13, withUint(example, 8, 0xFFFFFFF0u), "text longer than the bytes left"},
        {"huge child count", 13, withUint(example, 4, 0xFFFFFFFFu),
         "failed reading skin layer data: "},
        {"huge influence count", 13, withUint(example, 37, 0x40000000u),
         "weights longer than the bytes left"},
        {"huge mask count", 13, withUint(example, 25, 0x40000000u),
         "weight list longer than the bytes left"},
        {"huge mesh", 13, withUint(example, 0, 0x80000000u), "the vertex count 2147483648"},
        {"large mesh without weights", 13,
         withUint(withUint(example, 0, 0x24000000u), 33, 1).erase(45, 8),
         "the vertex count 603979776 is not confirmed by any stored weights"},
        {"huge override count", 13, withUint(example, 68, 0x20000000u),
         "influence pairs longer than the bytes left"},
        {"huge axis text", 13, withUint(example, 92, 0x7FFFFFFFu), "text longer"},
        {"compressed payload damaged", 14, Bytes("\x75\x00\x01\x02", 4),
         "failed to uncompress skin data (2)"},
        {"compressed length impossible", 14, Bytes("\xFF\xFF\xFF\xFF\x0F\x00", 6),
         "failed to uncompress skin data (1)"},
        {"compressed length unreadable", 14, Bytes("\xFF\xFF", 2),
         "failed to uncompress skin data (1)"},
    };
}

Bytes rawRecord(const Damage& damage) {
    // Compressed cases carry their damaged block as it is.
    std::int32_t version = damage.version;
    // Prepends the version as a 32-bit integer in host byte order, with no other framing.
    return Bytes(reinterpret_cast<const char*>(&version), sizeof(version)) + damage.payload;
}

TEST_F(SkinLayerDataTest, DamagedDataIsRefusedWithAnErrorAndLeavesTheManagerAsItWas) {
    for (const Damage& damage : damagedPayloads()) {
        SCOPED_TRACE(damage.name);
        SkinLayerManager manager;
        // An influence limit of 2 is set first, so the check below shows that refused data changes
        // no setting of the manager.
        manager.setInfluenceLimitPerVert(2);
        MStatus status;
        const std::string shown = load(manager, rawRecord(damage), &status);
        // Reading only keeps the bytes; the refusal comes when they are applied.
        EXPECT_EQ(status, MS::kSuccess);
        EXPECT_NE(shown.find("// Error: "), std::string::npos) << shown;
        EXPECT_NE(shown.find(damage.message), std::string::npos) << shown;
        EXPECT_EQ(manager.getLayers().size(), 1u);
        EXPECT_EQ(manager.getMeshVertCount(), 0u);
        EXPECT_EQ(manager.getInfluenceLimitPerVert(), 2u);
        // The refused bytes are kept in the manager's retained data, which later saves write back.
        EXPECT_TRUE(manager.getRetainedData().held);
    }
}

TEST_F(SkinLayerDataTest, EveryTruncationOfTheExampleIsRefused) {
    const Bytes example = fromHex(EXAMPLE_HEX);
    // Decodes every prefix of the example, from 0 to 116 bytes, straight through LayerDataPayload.
    // Each must throw StoredDataError, so no length reads past the end or is taken as complete.
    for (std::size_t length = 0; length < example.size(); ++length) {
        BinaryStreamReader reader(example.data(), length, DATA_VERSION_13);
        EXPECT_THROW(LayerDataPayload::decode(reader), StoredDataError) << length;
    }
}

// A chain of layers, each the only child of the one before, without weights.
Bytes chainPayload(unsigned int depth) {
    // Starts from a header with no vertices and one child of the root. Each level appends the
    // fixed layer head, then a child count of 1, except the deepest level, which has 0. The
    // closing bytes end the payload.
    Bytes payload = fromHex("00 00 00 00  01 00 00 00");
    const Bytes layerHead = fromHex(R"(00 00 00 00  01 00 00 00  00 00 00 00 00 00 F0 3F
                                       00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00
                                       00 00 00)");
    for (unsigned int level = 1; level <= depth; ++level)
        payload += layerHead + fromHex(level < depth ? "01 00 00 00" : "00 00 00 00");
    return payload + fromHex("00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00");
}

TEST_F(SkinLayerDataTest, LayersNestedAsDeeplyAsTheTreeAllowsLoadAndDeeperAreRefused) {
    const unsigned int deepest = SkinLayer::MAX_DEPTH;
    SkinLayerManager manager;
    // A chain exactly MAX_DEPTH long loads with no message. IDs run 1 to depth in nesting order,
    // so the last ID's depth equals the chain length.
    EXPECT_EQ(load(manager, recordOf(11, chainPayload(deepest))), "");
    ASSERT_EQ(manager.getLayers().size(), deepest + 1);
    EXPECT_EQ(manager.getLayerByID(static_cast<std::int32_t>(deepest))->getDepth(),
              static_cast<int>(deepest));

    const Bytes tooDeep = chainPayload(deepest + 1);
    // The chain one level deeper is decoded directly, to check the exact text of the thrown error
    // rather than what the display shows.
    BinaryStreamReader reader(tooDeep.data(), tooDeep.size(), DATA_VERSION_11);
    try {
        LayerDataPayload::decode(reader);
        FAIL() << "decoded";
    } catch (const StoredDataError& error) {
        EXPECT_STREQ(error.what(), "the layers are nested more than 128 levels deep");
    }
}

// ---- values out of range are brought into range

// A one-vertex, one-layer payload ("L", version 11) with the given opacity, mask and weight
// records, each record an influence index and its one weight.
Bytes oneVertexPayload(double opacity, std::initializer_list<double> mask,
                       std::initializer_list<std::pair<std::uint32_t, double>> records) {
    // Builds a version 11 payload for one vertex and one layer "L". Each count is written into
    // four zero bytes with withUint, followed by its values. The weight section is made of
    // records, each an influence index and a double.
    Bytes payload =
        fromHex("01 00 00 00  01 00 00 00  01 00 00 00 4C  01 00 00 00") + doubles({opacity});
    payload += withUint(Bytes(4, '\0'), 0, static_cast<std::uint32_t>(mask.size())) +
               doubles(mask) + fromHex("00 00 00 00  01 00 00 00");
    payload += withUint(Bytes(4, '\0'), 0, static_cast<std::uint32_t>(records.size()));
    for (const auto& record : records)
        payload += withUint(Bytes(4, '\0'), 0, record.first) + doubles({record.second});
    return payload +
           fromHex("00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 00 00 00 00");
}

// Each layer gets one warning that names what was clamped. Opacity is clamped to 0..1, with NaN
// taken as 0. Weights are clamped to 0..1, and a NaN weight is dropped. A row summing above 1 is
// divided by its sum: 0.5 + 0.5001 = 1.0001 gives 0.5/1.0001 and 0.5001/1.0001, and 0.75 + 0.75 =
// 1.5 gives 0.5 each. Of a duplicated influence the later record is kept.
TEST_F(SkinLayerDataTest, ValuesOutOfRangeAreBroughtIntoRangeWithOneWarningNamingTheLayer) {
    const double nan = std::nan("");
    const struct {
        const char* name;
        Bytes payload;
        const char* held;
        float opacity;
        Row weights;
    } cases[] = {
        {"opacity above 1", oneVertexPayload(1.5, {}, {{5, 1.0}}), "an opacity outside 0 to 1",
         1.0f, Row{{5, 1.0f}}},
        {"opacity not a number", oneVertexPayload(nan, {}, {{5, 1.0}}), "an opacity outside 0 to 1",
         0.0f, Row{{5, 1.0f}}},
        {"weight above 1 and negative weight", oneVertexPayload(1.0, {}, {{5, 1.5}, {6, -0.5}}),
         "weights outside 0 to 1", 1.0f, Row{{5, 1.0f}}},
        {"weight not a number", oneVertexPayload(1.0, {}, {{5, nan}, {6, 0.5}}),
         "weights outside 0 to 1", 1.0f, Row{{6, 0.5f}}},
        {"row a little above 1", oneVertexPayload(1.0, {}, {{5, 0.5}, {6, 0.5001}}),
         "weights summing above 1", 1.0f, Row{{5, 0.5f / 1.0001f}, {6, 0.5001f / 1.0001f}}},
        {"row well above 1", oneVertexPayload(1.0, {}, {{5, 0.75}, {6, 0.75}}),
         "weights summing above 1", 1.0f, Row{{5, 0.5f}, {6, 0.5f}}},
        {"influence stored twice: the later record counts",
         oneVertexPayload(1.0, {}, {{5, 0.25}, {6, 0.25}, {5, 0.5}}), "an influence stored twice",
         1.0f, Row{{5, 0.5f}, {6, 0.25f}}},
        {"influence index out of range: dropped",
         oneVertexPayload(1.0, {}, {{0xFFFFFFFFu, 0.5}, {5, 0.5}}),
         "an influence index out of range", 1.0f, Row{{5, 0.5f}}},
        {"mask above 1", oneVertexPayload(1.0, {1.5}, {{5, 1.0}}), "mask values outside 0 to 1",
         1.0f, Row{{5, 1.0f}}},
        {"mask for another vertex count: dropped", oneVertexPayload(1.0, {0.5, 0.5}, {{5, 1.0}}),
         "a list of per-vertex values for another vertex count", 1.0f, Row{{5, 1.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkinLayerManager manager;
        const std::string shown = load(manager, recordOf(11, c.payload));
        EXPECT_EQ(shown, std::string("// Warning: the stored skin layer 'L' held ") + c.held +
                             "; they were brought into range //\n");
        ASSERT_EQ(manager.getLayers().size(), 2u);
        const SkinLayer& layer = *manager.getLayerByID(1);
        EXPECT_EQ(layer.getOpacity(), c.opacity);
        EXPECT_TRUE(rowsNear(rowOf(layer.influenceWeightList, 0), c.weights));
        // A mask stored for another vertex count is dropped whole, so the mask is checked only
        // when it survived. A kept mask above 1 must read 1.
        if (layer.mask.isInitialized()) {
            EXPECT_EQ(layer.mask.getWeight(0), 1.0f);
        }
        // The data loaded, with repairs, so no bytes are retained for writing back.
        EXPECT_FALSE(manager.getRetainedData().held);
    }
}

TEST_F(SkinLayerDataTest, SettingsOutOfRangeAndTrailingBytesAreBroughtIntoRangeWithAWarning) {
    const Bytes example = fromHex(EXAMPLE_HEX);
    // Writes NaN into the prune threshold and -0.5 into the mirror width.
    const Bytes outOfRange =
        withDouble(withDouble(example, 76, std::nan("")), EXAMPLE_MIRROR_CONFIGURATION, -0.5);
    // Sets the override count to 1 and inserts one pair, whose first index is out of range, so the
    // pair must be dropped with a warning.
    const Bytes oneOverride =
        withUint(example, 68, 1).insert(72, fromHex("FF FF FF FF 03 00 00 00"));
    const struct {
        const char* name;
        Bytes payload;
        const char* shown;
        float threshold;
        double width;
    } cases[] = {
        {"threshold not a number, negative width", outOfRange,
         "// Warning: the stored skin layer settings held a prune threshold out of range, a "
         "mirror width out of range; they were brought into range //\n",
         0.0f, 0.0},
        {"threshold above 1, width infinite",
         withDouble(withDouble(example, 76, 2.0), EXAMPLE_MIRROR_CONFIGURATION, INFINITY),
         "// Warning: the stored skin layer settings held a prune threshold out of range, a "
         "mirror width out of range; they were brought into range //\n",
         1.0f, std::numeric_limits<double>::max()},
        {"threshold beyond a float", withDouble(example, 76, -1e300),
         "// Warning: the stored skin layer settings held a prune threshold out of range; they "
         "were brought into range //\n",
         0.0f, 0.1},
        {"override of an influence out of range", oneOverride,
         "// Warning: the stored skin layer settings held an influence index out of range; they "
         "were brought into range //\n",
         0.0f, 0.1},
        {"one byte too many", example + '\0',
         "// Warning: 1 bytes after the end of the stored skin layers were ignored //\n", 0.0f,
         0.1},
        // Values the layers command accepts load unchanged.
        {"threshold -1 (off), width 1e300",
         withDouble(withDouble(example, 76, -1.0), EXAMPLE_MIRROR_CONFIGURATION, 1e300), "", -1.0f,
         1e300},
    };
    // Thresholds are clamped to 0..1, with NaN or a value beyond float range taken as 0. The width
    // is clamped to 0 or above, with infinity taken as the largest double. A trailing byte is
    // ignored with a warning giving the count. The values -1 and 1e300 are ones the command
    // accepts, so they load unchanged and silently.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkinLayerManager manager;
        EXPECT_EQ(load(manager, recordOf(13, c.payload)), c.shown);
        ASSERT_EQ(manager.getLayers().size(), 2u);
        EXPECT_EQ(manager.getPruneWeightsFilterThreshold(), c.threshold);
        EXPECT_EQ(manager.getMirrorConfiguration().mirrorWidth, c.width);
        // No case stores mirror influence associations, so the list must come back empty.
        EXPECT_TRUE(manager.getMirrorInfluenceAssociations().empty());
    }
}

TEST_F(SkinLayerDataTest, WeightsStoredForAnotherVertexCountAreSkipped) {
    // The layer's map says 1 vertex on a 2-vertex mesh: read past, the layer has no weights.
    Bytes payload = fromHex(EXAMPLE_HEX);
    payload = withUint(payload, 33, 1);
    payload.erase(45, 8);
    SkinLayerManager manager;
    // Weights of the wrong length are skipped silently. The layer still loads, only without
    // influence 5.
    EXPECT_EQ(load(manager, recordOf(13, payload)), "");
    ASSERT_NE(manager.getLayerByID(1), nullptr);
    EXPECT_FALSE(manager.getLayerByID(1)->influenceWeightList.hasLogicalInfluence(5));
}

// ---- refused data is written back unchanged

TEST_F(SkinLayerDataTest, RefusedDataIsSavedUnchangedWhileTheTreeHoldsNoLayer) {
    // Uses the truncated case, which is refused when it is applied, so the manager keeps its
    // record.
    const Damage damage = damagedPayloads()[0];
    const Bytes record = rawRecord(damage);
    SkinLayerManager manager;
    SkinLayerData loadedData;
    ASSERT_EQ(readRecord(loadedData, record), MS::kSuccess);
    capturedDisplay([&] { loadedData.setValue(&manager); });
    EXPECT_TRUE(manager.getRetainedData().held);

    // Saving as the node does: a fresh value bound to the manager.
    auto save = [&] {
        SkinLayerData data;
        data.setValue(&manager);
        return writeRecord(data);
    };
    EXPECT_EQ(save(), record);
    EXPECT_EQ(save(), record);
    std::ostringstream text;
    SkinLayerData textData;
    textData.setValue(&manager);
    ASSERT_EQ(textData.writeASCII(text), MS::kSuccess);
    // The text form starts with the version and the byte count: 13 and the 50 bytes of the
    // truncated payload.
    EXPECT_EQ(text.str().substr(0, 6), "13 50 ");

    // The first layer warns, once, that it replaces the kept data; while it is in the tree it
    // is what is saved.
    SkinLayer* added = nullptr;
    // The first layer added to a stack holding kept data warns once. From then on a save writes
    // the live tree, so the kept bytes are no longer saved.
    EXPECT_EQ(capturedDisplay([&] { added = addLayer(manager, manager.getRootLayer(), "new"); }),
              "// Warning: Vardel: the skin layers stored in the scene could not be loaded; "
              "saving while this stack holds layers replaces them //\n");
    const Bytes rebuilt = save();
    EXPECT_NE(rebuilt, record);
    SkinLayerManager reloaded;
    load(reloaded, rebuilt);
    EXPECT_EQ(layerNames(reloaded), (std::vector<std::string>{"<root>", "new"}));

    // Taken out again (an undone addition): the kept data is what is saved, and another first
    // layer does not warn again.
    added->setParent(nullptr, SkinLayer::NO_INDEX);
    EXPECT_EQ(save(), record);
    EXPECT_EQ(capturedDisplay([&] { added->setParent(manager.getRootLayer(), -1); }), "");

    // Stored data that loads replaces the kept data.
    SkinLayerManager other;
    // Loading good data into a fresh manager holds nothing, and loading good data into the manager
    // that held bytes clears them.
    load(other, recordOf(14, fromHex(EXAMPLE_HEX)));
    EXPECT_FALSE(other.getRetainedData().held);
    load(manager, recordOf(14, payloadOf(reloaded)));
    EXPECT_FALSE(manager.getRetainedData().held);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VRDL2_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VRDL2_SANITIZED 1
#endif
#endif

// The address space the process holds now, from the kernel's own count.
std::uint64_t addressSpaceInUse() {
    // Reads the VmSize line, which the kernel gives in kilobytes, and multiplies by 1024 to give
    // bytes. Returns 0 if the line is missing.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// A compressed block that Snappy expands 21-fold: one literal byte, then copies of 64 bytes.
Bytes expandingBlock(std::size_t copies) {
    // Each copy adds 64 bytes, and the literal adds 1. The length is written seven bits at a time,
    // low bits first, with the high bit set while more bytes follow. For 4 copies, 257 is written
    // as 0x81 0x02.
    const std::uint64_t length = 1 + 64 * static_cast<std::uint64_t>(copies);
    Bytes block;
    for (std::uint64_t rest = length; ; rest >>= 7) {
        block += static_cast<char>(rest < 0x80 ? rest : (rest & 0x7F) | 0x80);
        if (rest < 0x80)
            break;
    }
    block += fromHex("00 78");
    block.reserve(block.size() + 3 * copies);
    for (std::size_t k = 0; k < copies; ++k)
        block.append("\xFE\x01\x00", 3);
    return block;
}

// Memory running out while a stack is loaded is one more reason not to apply it: the stored
// bytes are kept for the next save.
TEST_F(SkinLayerDataTest, DataThatDoesNotFitInMemoryIsKept) {
#ifdef VRDL2_SANITIZED
    // Sanitizers reserve large areas of address space, so an address-space limit would fail for
    // reasons unrelated to the data.
    GTEST_SKIP() << "sanitizers reserve address space of their own";
#else
    // 256 MB once expanded, under a limit of 64 MB more than the process holds.
    const std::int32_t version = 14;
    const Bytes record = Bytes(reinterpret_cast<const char*>(&version), sizeof(version)) +
                         expandingBlock(std::size_t(4) << 20);
    SkinLayerData data;
    ASSERT_EQ(readRecord(data, record), MS::kSuccess);
    SkinLayerManager manager;
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
    rlimit limited = original;
    // The limit is the address space in use now plus 64 MiB, so reading the record works but
    // expanding it cannot fit.
    limited.rlim_cur = addressSpaceInUse() + (std::uint64_t(64) << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limited), 0);
    const std::string shown = capturedDisplay([&] { data.setValue(&manager); });
    // The limit is restored before any check, so a failing assertion cannot leave the rest of the
    // run under the lowered limit.
    ASSERT_EQ(setrlimit(RLIMIT_AS, &original), 0);

    EXPECT_EQ(shown, "// Error: failed reading skin layer data: not enough memory to load the "
                     "layers; they are kept unchanged in the scene //\n");
    EXPECT_EQ(manager.getLayers().size(), 1u);
    EXPECT_TRUE(manager.getRetainedData().held);
    SkinLayerData saving;
    saving.setValue(&manager);
    // The stack that did not fit is written back byte for byte from the kept record.
    EXPECT_EQ(writeRecord(saving), record);
#endif
}

TEST_F(SkinLayerDataTest, DataForAnotherVertexCountIsKeptWithAWarning) {
    SkinLayerManager manager;
    manager.setMeshVertCount(40);
    const Bytes record = recordOf(14, fromHex(EXAMPLE_HEX));
    SkinLayerData data;
    ASSERT_EQ(readRecord(data, record), MS::kSuccess);
    // The stored count of 2 does not match the manager's 40. The manager keeps 40 vertices and
    // only its root, and the record is kept for saving.
    const std::string shown = capturedDisplay([&] { data.setValue(&manager); });
    EXPECT_EQ(shown, "// Warning: the stored skin layers were made for a mesh of 2 vertices, but "
                     "the mesh has 40 vertices; they are not applied and are kept unchanged in "
                     "the scene //\n");
    EXPECT_EQ(manager.getLayers().size(), 1u);
    EXPECT_EQ(manager.getMeshVertCount(), 40u);
    SkinLayerData saving;
    saving.setValue(&manager);
    EXPECT_EQ(writeRecord(saving), record);
}

// A value that was never bound to a manager writes back exactly the bytes it read, version 12
// included, and a copy of it does the same.
TEST_F(SkinLayerDataTest, AValueNeverGivenAManagerIsWrittenAsItWasRead) {
    const Bytes record = recordOf(12, fromHex(EXAMPLE_HEX));
    SkinLayerData data;
    ASSERT_EQ(readRecord(data, record), MS::kSuccess);
    EXPECT_EQ(writeRecord(data), record);
    SkinLayerData copied;
    copied.copy(data);
    EXPECT_EQ(writeRecord(copied), record);
}

TEST_F(SkinLayerDataTest, CopiesShareTheManagerAndCopyOnlyPendingData) {
    SkinLayerManager manager;
    SkinLayerData pending;
    ASSERT_EQ(readRecord(pending, recordOf(14, fromHex(EXAMPLE_HEX))), MS::kSuccess);
    SkinLayerData copy;
    // A copy of a pending value takes its bytes and version, and can be applied by itself.
    copy.copy(pending);
    EXPECT_TRUE(copy.isRawDataPending());
    EXPECT_EQ(copy.getDataVersion(), 14);
    copy.setValue(&manager);
    EXPECT_EQ(manager.getLayers().size(), 2u);
    // Loaded once: a copy of an applied value carries no bytes to load again.
    SkinLayerData second;
    // A copy of an applied value shares the manager but carries no bytes. loadRawData therefore
    // adds nothing, and the layer count stays at 2.
    second.copy(copy);
    EXPECT_FALSE(second.isRawDataPending());
    EXPECT_EQ(second.getManager(), &manager);
    second.loadRawData();
    EXPECT_EQ(manager.getLayers().size(), 2u);
    // The original still holds its bytes for whoever it is given to.
    EXPECT_TRUE(pending.isRawDataPending());
}

TEST_F(SkinLayerDataTest, IdentityOfTheDataType) {
    SkinLayerData data;
    EXPECT_EQ(data.typeId(), MTypeId(0x115A85));
    EXPECT_EQ(data.name(), MString("vrdl2SkinLayerDataStorage"));
    std::unique_ptr<MPxData> made(static_cast<MPxData*>(SkinLayerData::creator()));
    EXPECT_NE(dynamic_cast<SkinLayerData*>(made.get()), nullptr);
}

#ifdef VRDL2_ASSERTIONS
// Only built when assertions are compiled in. Writing the segment with no manager must stop on the
// assertion whose text is matched.
TEST_F(SkinLayerDataTest, WritingWithoutAManagerIsAProgrammingError) {
    SkinLayerData data;
    std::ostringstream out;
    EXPECT_DEATH(data.writeBinaryDataSegment(out), "manager != nullptr");
}
#endif

// ---- text form

TEST_F(SkinLayerDataTest, ChunksOf1024BytesInQuotedBase64) {
    // 1500 bytes of varied values go through with chunks of 1024. The header "1500 {\n\"" is 8
    // characters long, and 1024 bytes make 342 base64 groups, so the first chunk is 1368
    // characters. The remaining 476 bytes form the second chunk, after the ",\n\"" separator.
    std::string input(1500, '\0');
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<char>(i * 7);
    std::ostringstream out;
    SkinLayerData::encodeInChunks(input.data(), input.size(), out, 1024);
    const std::string text = out.str();
    ASSERT_EQ(text.substr(0, 7), "1500 {\n");
    const std::size_t comma = text.find("\",\n\"");
    ASSERT_NE(comma, std::string::npos);
    EXPECT_EQ(comma - 8, 1368u); // 1024 bytes of base64
    EXPECT_EQ(text.substr(text.size() - 2), "\"}");

    MStringArray chunks;
    chunks.append(MString(text.substr(8, 1368).c_str()));
    chunks.append(MString(text.substr(comma + 4, text.size() - 2 - comma - 4).c_str()));
    std::vector<char> decoded;
    SkinLayerData::decodeChunks(1500, chunks, decoded);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), input);
    try {
        // A byte count one more than the chunks hold throws a StatusException with
        // kInvalidParameter instead of padding the output.
        SkinLayerData::decodeChunks(1501, chunks, decoded);
        FAIL() << "a count of 1501 for 1500 bytes was accepted";
    } catch (const StatusException& error) {
        EXPECT_EQ(error.getMessage(), MString("Error decoding binary data"));
        EXPECT_EQ(error.getStatus(), MS::kInvalidParameter);
    }
}

TEST_F(SkinLayerDataTest, Base64KnownTextsAndStopAtPadding) {
    // Standard base64 examples, covering one and two padding characters and none. Empty input is
    // written as "0 {}", with no quoted chunk at all.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases) {
        std::ostringstream out;
        SkinLayerData::encodeInChunks(c.first.data(), c.first.size(), out, 1024);
        const std::string expected =
            c.first.empty() ? "0 {}" : std::to_string(c.first.size()) + " {\n\"" + c.second + "\"}";
        EXPECT_EQ(out.str(), expected);
    }
    MStringArray chunks;
    // Characters after '=' in a chunk are not read. The first chunk gives "fo" and the second
    // gives "foo", so the five bytes requested come out as "fofoo".
    chunks.append("Zm8=Zm9v");
    chunks.append("Zm9v!garbage");
    std::vector<char> decoded;
    SkinLayerData::decodeChunks(5, chunks, decoded);
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), "fofoo");
}

// The tokens a text scene hands back: version, byte count, brace list of strings.
MArgList tokensOf(const std::string& text) {
    // Reads the version and count as numbers, then takes each text between a pair of quotes as one
    // chunk. The next search starts after the closing quote, so the separators between chunks are
    // skipped.
    std::istringstream in(text);
    int version = 0;
    int count = 0;
    in >> version >> count;
    MStringArray chunks;
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t open = rest.find('"'); open != std::string::npos;
         open = rest.find('"', rest.find('"', open + 1) + 1)) {
        const std::size_t close = rest.find('"', open + 1);
        chunks.append(MString(rest.substr(open + 1, close - open - 1).c_str()));
    }
    MArgList args;
    args.addArg(version).addArg(count).addArg(chunks);
    return args;
}

TEST_F(SkinLayerDataTest, TheTextFormRoundTrips) {
    SkinLayerManager saved;
    buildExample(saved);
    SkinLayerData source;
    source.setValue(&saved);
    std::ostringstream text;
    ASSERT_EQ(source.writeASCII(text), MS::kSuccess);
    EXPECT_EQ(text.str().substr(0, 3), "14 ");

    const MArgList args = tokensOf(text.str());
    SkinLayerData data;
    unsigned int index = 0;
    // readASCII takes three arguments: version, count and chunk list. It leaves the index at 2,
    // the last argument it used.
    ASSERT_EQ(data.readASCII(args, index), MS::kSuccess);
    EXPECT_EQ(index, 2u);
    SkinLayerManager loaded;
    data.setValue(&loaded);
    EXPECT_EQ(payloadOf(loaded), payloadOf(saved));
}

// Each form must fail, show its message and leave nothing pending. The cases are a count that does
// not match the decoded bytes, a negative count, a missing chunk list, a missing version, and a
// version below 10.
TEST_F(SkinLayerDataTest, BadTextFormsAreRefused) {
    MStringArray oneChunk;
    oneChunk.append("Zm9v");
    const struct {
        const char* name;
        MArgList args;
        const char* shown;
    } cases[] = {
        {"count off by one", MArgList().addArg(14).addArg(4).addArg(oneChunk),
         "Error decoding binary data"},
        {"negative count", MArgList().addArg(14).addArg(-3).addArg(oneChunk),
         "Error decoding binary data"},
        {"no list", MArgList().addArg(14).addArg(3), "error reading input file"},
        {"no version", MArgList().addString("x"), "error reading input file"},
        {"old version", MArgList().addArg(9).addArg(3).addArg(oneChunk), "format too old"},
    };
    for (const auto& c : cases) {
        SkinLayerData data;
        unsigned int index = 0;
        MStatus status;
        const std::string shown = capturedDisplay([&] { status = data.readASCII(c.args, index); });
        EXPECT_FALSE(status) << c.name;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.name << ": " << shown;
        EXPECT_FALSE(data.isRawDataPending()) << c.name;
    }
}

} // namespace
