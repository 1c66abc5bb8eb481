/*
 * Checks that PayloadSource, built over a BinaryStreamWriter in DEFER_BLOCKS mode, reads the
 * writer's inline bytes and its deferred array blocks back as one unbroken stream through
 * Available, Peek and Skip. That stream must equal what payloadOf gives for the same manager. The
 * fixture fills a small layer tree with enough per-vertex data that the bulk arrays make up nearly
 * all of it. The tests then read in chunks of several sizes, skip to the middle, and compare the
 * compressed record SkinLayerData writes against one built from the payload in a single piece.
 */
#include "core/PayloadSource.h"

#include "core/BinaryStreamWriter.h"
#include "core/FlushUpdates.h"
#include "core/SkinLayerData.h"
#include "core/SkinLayerManager.h"
#include "layerDataTestUtils.h"
#include "layerTestUtils.h"

#include <maya/MThreadPool.h>

#include <snappy.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using layers_test::addLayer;
using layers_test::Bytes;
using layers_test::payloadOf;
using layers_test::recordOf;
using layers_test::setRow;
using layers_test::writeRecord;

// Enough vertices that weight blocks are longer than one Snappy fragment (64 KiB) and masks
// shorter, with small pieces between them, so fragments start and end inside every kind.
constexpr unsigned int VERTICES = 5000;

class PayloadSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pool is started for every test and released in TearDown, so no test sees a pool left
        // over from another.
        ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
        manager.setMeshVertCount(VERTICES);
        SkinLayer* group = addLayer(manager, manager.getRootLayer(), "group");
        SkinLayer* bottom = addLayer(manager, group, "bottom");
        SkinLayer* top = addLayer(manager, group, "top");
        SkinLayer* unmasked = addLayer(manager, manager.getRootLayer(), "unmasked");
        for (unsigned int v = 0; v < VERTICES; ++v) {
            // t steps through 0, 1/97, ..., 96/97 by vertex index, so each row's two weights
            // always sum to one; for v = 98, t = 1/97 and bottom gets 0.5/97 and 1 - 0.5/97.
            const float t = static_cast<float>(v % 97) / 97.0f;
            setRow(bottom->influenceWeightList, v, {{0, 0.5f * t}, {3, 1.0f - 0.5f * t}});
            setRow(top->influenceWeightList, v, {{1, t}, {4, 1.0f - t}});
            setRow(unmasked->influenceWeightList, v, {{2, 1.0f}});
        }
        // Only top has a mask and only bottom has dqWeights, so the payload mixes arrays of
        // several kinds and the unmasked layer has neither.
        top->mask.resize(VERTICES, 0.25f);
        bottom->dqWeights.resize(VERTICES, 0.5f);
        // The FlushUpdates object ends with SetUp, so whatever it does when destroyed has happened
        // before any test reads the manager.
        FlushUpdates scope(manager);
    }
    void TearDown() override { MThreadPool::release(); }

    SkinLayerManager manager;
};

TEST_F(PayloadSourceTest, DeferredBlocksReadBackAsTheWholePayloadWhateverTheSteps) {
    const Bytes whole = payloadOf(manager);
    BinaryStreamWriter deferring(BinaryStreamWriter::DEFER_BLOCKS);
    SkinLayerData::saveManager(manager, deferring);
    // payloadSize counts the deferred blocks while size counts only the inline bytes, which must
    // stay under one percent of the whole.
    ASSERT_EQ(deferring.payloadSize(), whole.size());
    ASSERT_LT(deferring.size(), whole.size() / 100) << "the bulk arrays were not deferred";

    // Steps smaller than every piece, crossing pieces, and all at once.
    for (const std::size_t step : {std::size_t(1000), std::size_t(65536), whole.size()}) {
        SCOPED_TRACE(step);
        // A fresh source for each step, so every pass reads from the first byte.
        PayloadSource source(deferring);
        Bytes read;
        while (source.Available() > 0) {
            std::size_t length = 0;
            const char* bytes = source.Peek(&length);
            ASSERT_GT(length, 0u);
            // Taking at most step bytes from each Peek makes a step of 1000 stop inside pieces,
            // while larger steps take whole pieces as Peek offers them.
            const std::size_t taken = std::min(length, step);
            read.append(bytes, taken);
            source.Skip(taken);
        }
        EXPECT_TRUE(read == whole);
    }
}

TEST_F(PayloadSourceTest, SkipsAcrossSeveralPiecesLandWhereTheyShould) {
    const Bytes whole = payloadOf(manager);
    BinaryStreamWriter deferring(BinaryStreamWriter::DEFER_BLOCKS);
    SkinLayerData::saveManager(manager, deferring);
    PayloadSource source(deferring);
    // Half the payload plus three bytes, so the skip passes several pieces and stops away from any
    // round offset.
    const std::size_t skipped = whole.size() / 2 + 3;
    source.Skip(skipped);
    EXPECT_EQ(source.Available(), whole.size() - skipped);
    std::size_t length = 0;
    const char* bytes = source.Peek(&length);
    ASSERT_GT(length, 0u);
    // Peek after a skip offers only the rest of the piece it landed in, so only length bytes are
    // compared.
    EXPECT_TRUE(Bytes(bytes, length) == whole.substr(skipped, length));
}

TEST_F(PayloadSourceTest, SavingCompressesToTheSameBytesAsThePayloadInOnePiece) {
    SkinLayerData data;
    data.setValue(&manager);
    // recordOf frames the single-piece payload the way writeRecord frames the data; byte equality
    // shows that compressing from deferred pieces changes nothing.
    const Bytes expected = recordOf(14, payloadOf(manager));
    const Bytes written = writeRecord(data);
    EXPECT_EQ(written.size(), expected.size());
    EXPECT_TRUE(written == expected);
}

TEST(PayloadSourceEmptyTest, APayloadWithoutBlocksIsTheWritersBytes) {
    BinaryStreamWriter writer(BinaryStreamWriter::DEFER_BLOCKS);
    writer.writeValue(7u);
    writer.writeString("abc");
    PayloadSource source(writer);
    // With no deferred blocks the source holds exactly the writer's inline bytes and offers them
    // all in one Peek.
    ASSERT_EQ(source.Available(), writer.size());
    std::size_t length = 0;
    const char* bytes = source.Peek(&length);
    EXPECT_EQ(Bytes(bytes, length), Bytes(writer.data(), writer.size()));
    source.Skip(length);
    EXPECT_EQ(source.Available(), 0u);
}

} // namespace
