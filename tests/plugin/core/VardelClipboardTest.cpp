/*
 * Exercises the VardelClipboard: per-value paste arithmetic, copy and cut into Clipboard items,
 * and pastes into a destination layer's influence columns, mask and blend-weight lists. Copy and
 * cut read chosen targets from the source layer into items, in call order. restoreTo then applies
 * each item with replace, add or subtract, caps rows above 1, clamps mask and blend-weight values
 * to 0..1, and writes before-images into a LayerWeightsChange. The tests check exact undo and
 * redo, which parts the record saves, and what the manager's flattener is told. The copy() helper
 * clears the clipboard before copying, and paste() throws its record away, so tests that undo call
 * restoreTo themselves.
 */
#include "core/VardelClipboard.h"

#include "core/LayerWeightsChange.h"
#include "core/SkinLayer.h"

#include "layerTestUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::LayerManagerTest;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setRow;
using VardelClipboard::Clipboard;
using VardelClipboard::PasteOperation;

// Upper bound for a row sum after float arithmetic; a capped row may exceed 1 by this much.
constexpr float NORMALIZED = 1.000001f;

using layers_test::LayerState;
using layers_test::ListState;
using layers_test::listState;

// The list is resized to the value count, filling with 0, before each value is written.
void setList(SkinLayerWeightList& list, const std::vector<float>& values) {
    list.resize(static_cast<std::uint32_t>(values.size()), 0.0f);
    for (std::uint32_t v = 0; v < values.size(); ++v)
        list.setWeight(v, values[v]);
}

// Sum of a row's entries, compared against NORMALIZED after pastes.
float rowSum(const Row& row) {
    float sum = 0.0f;
    for (const auto& entry : row)
        sum += entry.second;
    return sum;
}

// Two layers of a four-vertex mesh: the source uses influences 0, 3, 5 and 7, the destination
// 0, 1 and 3, with rows chosen so that pasting 3 and 5 hits each case of the row cap: pasted
// columns taking part of the row, all of it, none of it, and leaving room to spare.
class VardelClipboardTest : public LayerManagerTest {
protected:
    // Four vertices; vertexCount in the helpers below is this number.
    VardelClipboardTest() : LayerManagerTest(4) {}

    // The source rows each sum to 1. The destination rows sum to 1, 1, 0.5 and 1. flush() runs
    // once all rows are written.
    void SetUp() override {
        LayerManagerTest::SetUp();
        source = addLayer(manager, &root(), "source");
        destination = addLayer(manager, &root(), "destination");
        const std::vector<Row> sourceRows = {
            {{0, 0.5f}, {3, 0.2f}, {5, 0.3f}},
            {{3, 0.6f}, {5, 0.4f}},
            {{0, 1.0f}},
            {{0, 0.2f}, {3, 0.1f}, {5, 0.1f}, {7, 0.6f}},
        };
        const std::vector<Row> destinationRows = {
            {{0, 0.6f}, {1, 0.4f}},
            {{1, 1.0f}},
            {{0, 0.25f}, {1, 0.25f}},
            {{1, 0.5f}, {3, 0.5f}},
        };
        for (unsigned int v = 0; v < vertexCount; ++v) {
            setRow(source->influenceWeightList, v, sourceRows[v]);
            setRow(destination->influenceWeightList, v, destinationRows[v]);
        }
        flush();
    }

    Clipboard& clipboard() { return manager.getClipboard(); }
    Row row(const SkinLayer* layer, unsigned int v) { return rowOf(layer->influenceWeightList, v); }
    LayerState stateOf(const SkinLayer* layer) { return layers_test::stateOf(*layer, vertexCount); }
    // Copies without cutting and without a record, so the source is untouched. Clearing first
    // leaves the clipboard holding exactly these targets, in this order.
    void copy(std::initializer_list<std::int32_t> targets) {
        clipboard().clear();
        for (const std::int32_t target : targets)
            clipboard().cutCopyFrom(*source, false, target, nullptr);
    }
    // The record is local and discarded, so these pastes cannot be undone; undo tests call
    // restoreTo with their own record.
    void paste(SkinLayer* layer, PasteOperation operation) {
        LayerWeightsChange record;
        clipboard().restoreTo(*layer, operation, record);
    }

    SkinLayer* source = nullptr;
    SkinLayer* destination = nullptr;
};

// ---- per-value arithmetic

struct ArithmeticCase {
    std::string name;
    float current;
    float value;
    float expectedUnclamped;
    float expectedClamped;
};

// The first call writes with clamping off and the second with clamping on. Each starts from the
// same current value, in separate cells.
template <PasteOperation op>
void expectArithmetic(const ArithmeticCase& c) {
    // Stride 2: the cells between the written ones must stay as they are.
    float cells[4] = {c.current, -1.0f, c.current, -1.0f};
    const float values[2] = {c.value, c.value};
    // Stride 2 with count 1 writes only cells[0]; cells[2] must still hold the current value
    // afterwards.
    VardelClipboard::applyPasteOperation<op, false>(cells, 2, values, 1);
    EXPECT_FLOAT_EQ(cells[0], c.expectedUnclamped);
    EXPECT_EQ(cells[1], -1.0f);
    EXPECT_EQ(cells[2], c.current) << "count is 1";
    VardelClipboard::applyPasteOperation<op, true>(cells + 2, 2, values + 1, 1);
    EXPECT_FLOAT_EQ(cells[2], c.expectedClamped);
    EXPECT_EQ(cells[3], -1.0f);
}

// Add shows the clamp: 0.7 + 0.6 is 1.3 unclamped and 1.0 clamped. Subtract floors at 0 even with
// clamping off: 0.3 − 0.9 gives 0.
TEST(VardelClipboardArithmetic, ReplaceAddAndSubtractPerValue) {
    for (const ArithmeticCase& c : std::vector<ArithmeticCase>{
             {"replace", 0.7f, 0.6f, 0.6f, 0.6f},
             {"replace with 0", 0.7f, 0.0f, 0.0f, 0.0f},
         }) {
        SCOPED_TRACE(c.name);
        expectArithmetic<VardelClipboard::PASTE_REPLACE>(c);
    }
    for (const ArithmeticCase& c : std::vector<ArithmeticCase>{
             {"add past 1", 0.7f, 0.6f, 1.3f, 1.0f},
             {"add below 1", 0.25f, 0.5f, 0.75f, 0.75f},
         }) {
        SCOPED_TRACE(c.name);
        expectArithmetic<VardelClipboard::PASTE_ADD>(c);
    }
    for (const ArithmeticCase& c : std::vector<ArithmeticCase>{
             {"subtract", 0.7f, 0.5f, 0.2f, 0.2f},
             {"subtract past 0", 0.3f, 0.9f, 0.0f, 0.0f},
             {"subtract from 0", 0.0f, 0.4f, 0.0f, 0.0f},
         }) {
        SCOPED_TRACE(c.name);
        expectArithmetic<VardelClipboard::PASTE_SUBTRACT>(c);
    }
}

// ---- items

TEST_F(VardelClipboardTest, ItemsKeepCopyOrderAndTheirTargetsAnswerQueries) {
    setList(source->mask, {0.1f, 0.2f, 0.3f, 0.4f});
    // The column items list every vertex, with 0 where the source row has no entry. Influence 5
    // gives 0.3, 0.4, 0, 0.1, and influence 3 gives 0.2, 0.6, 0, 0.1.
    copy({5, PAINT_TARGET_MASK, 3});

    const auto& items = clipboard().getItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].target, 5);
    EXPECT_EQ(items[0].weights, (std::vector<float>{0.3f, 0.4f, 0.0f, 0.1f}));
    EXPECT_EQ(items[1].target, PAINT_TARGET_MASK);
    EXPECT_EQ(items[1].weights, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(items[2].target, 3);
    EXPECT_EQ(items[2].weights, (std::vector<float>{0.2f, 0.6f, 0.0f, 0.1f}));

    // Only copied targets answer: influence 0 is in the source rows but was not copied, so
    // hasTarget(0) is false.
    EXPECT_TRUE(clipboard().hasInfluenceTargets());
    EXPECT_TRUE(clipboard().hasTarget(PAINT_TARGET_MASK));
    EXPECT_TRUE(clipboard().hasTarget(3));
    EXPECT_FALSE(clipboard().hasTarget(PAINT_TARGET_DQ));
    EXPECT_FALSE(clipboard().hasTarget(0));

    clipboard().clear();
    EXPECT_TRUE(clipboard().getItems().empty());
    EXPECT_FALSE(clipboard().hasInfluenceTargets());
    EXPECT_FALSE(clipboard().hasTarget(3));

    // The source's dq list was never set, so the item exists with empty weights and is not an
    // influence target.
    copy({PAINT_TARGET_DQ});
    EXPECT_FALSE(clipboard().hasInfluenceTargets());
    EXPECT_TRUE(clipboard().hasTarget(PAINT_TARGET_DQ));
    EXPECT_TRUE(clipboard().getItems()[0].weights.empty()) << "no dq weights to copy";
}

// Even with a record passed and a never-used influence 9 included, a plain copy leaves the layer
// equal and not dirty.
TEST_F(VardelClipboardTest, CopyingChangesNothingAndMarksNothing) {
    setList(source->mask, {0.1f, 0.2f, 0.3f, 0.4f});
    const LayerState before = stateOf(source);
    LayerWeightsChange record;
    for (const std::int32_t target : {3, 9, PAINT_TARGET_MASK, PAINT_TARGET_DQ})
        clipboard().cutCopyFrom(*source, false, target, &record);
    EXPECT_TRUE(stateOf(source) == before);
    EXPECT_FALSE(source->isDirty());
}

// ---- cut

TEST_F(VardelClipboardTest, CutZeroesTheCopiedValuesOnlyAndUndoRestoresThem) {
    setList(source->mask, {0.1f, 0.2f, 0.3f, 0.4f});
    setList(source->dqWeights, {0.9f, 0.8f, 0.7f, 0.6f});
    const LayerState before = stateOf(source);

    LayerWeightsChange record;
    // Cutting influences 3 and 5 removes them from each row. Vertex 0 keeps {0: 0.5}, vertex 1 is
    // left empty, and vertex 3 keeps {0: 0.2, 7: 0.6}, which sums to 0.8.
    for (const std::int32_t target : {3, PAINT_TARGET_MASK, 5, PAINT_TARGET_DQ})
        clipboard().cutCopyFrom(*source, true, target, &record);

    EXPECT_TRUE(source->isDirty());
    const auto& items = clipboard().getItems();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].weights, before.mask.weights);
    EXPECT_EQ(items[3].weights, before.dq.weights);
    // The remaining columns are not renormalized.
    EXPECT_EQ(row(source, 0), (Row{{0, 0.5f}}));
    EXPECT_EQ(row(source, 1), Row{});
    EXPECT_EQ(row(source, 3), (Row{{0, 0.2f}, {7, 0.6f}}));
    EXPECT_EQ(listState(source->mask).weights, std::vector<float>(vertexCount, 0.0f));
    EXPECT_EQ(listState(source->dqWeights).weights, std::vector<float>(vertexCount, 0.0f));
    // Both influence targets share one before-image of the whole map.
    EXPECT_EQ(record.weights.numChanges(), 1u);
    EXPECT_EQ(record.mask.numChanges(), 1u);
    EXPECT_EQ(record.dqWeights.numChanges(), 1u);

    // The round trip undo, redo, undo must reproduce both states exactly, including the mask and
    // dq lists.
    const LayerState cut = stateOf(source);
    record.undo();
    EXPECT_TRUE(stateOf(source) == before);
    record.redo();
    EXPECT_TRUE(stateOf(source) == cut);
    record.undo();
    EXPECT_TRUE(stateOf(source) == before);
}

// Cutting a mask that was never initialized copies nothing and must not create the mask, neither
// by the cut nor by its undo.
TEST_F(VardelClipboardTest, CuttingAnAbsentMaskLeavesNoMaskAfterUndo) {
    LayerWeightsChange record;
    clipboard().cutCopyFrom(*source, true, PAINT_TARGET_MASK, &record);
    EXPECT_FALSE(source->mask.isInitialized());
    EXPECT_TRUE(clipboard().getItems()[0].weights.empty());
    record.undo();
    EXPECT_FALSE(source->mask.isInitialized());
}

// ---- paste into influence columns

TEST_F(VardelClipboardTest, PasteReplaceCopiesColumnsAndScalesTheOtherInfluencesDown) {
    // Vertex 0: the pasted 0.2 + 0.3 = 0.5 leaves 0.5 for the others, which sum to 1, hence
    // halved. Vertex 1: the pasted 1.0 leaves nothing. Vertex 3: 0.5 + 0.1 + 0.1 = 0.7, within the
    // cap.
    copy({3, 5});
    paste(destination, VardelClipboard::PASTE_REPLACE);

    const std::vector<Row> expected = {
        {{0, 0.3f}, {1, 0.2f}, {3, 0.2f}, {5, 0.3f}}, // others halved to make room
        {{3, 0.6f}, {5, 0.4f}},                       // pasted columns take the whole row
        {{0, 0.25f}, {1, 0.25f}},                     // nothing pasted, room to spare
        {{1, 0.5f}, {3, 0.1f}, {5, 0.1f}},            // fits without scaling
    };
    for (unsigned int v = 0; v < vertexCount; ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        EXPECT_TRUE(rowsNear(row(destination, v), expected[v]));
        // The pasted columns equal the source values exactly; only the other influences are
        // scaled.
        EXPECT_EQ(*destination->influenceWeightList.getLogicalInfluence(3, v),
                  *source->influenceWeightList.getLogicalInfluence(3, v));
        EXPECT_EQ(*destination->influenceWeightList.getLogicalInfluence(5, v),
                  *source->influenceWeightList.getLogicalInfluence(5, v));
        EXPECT_LE(rowSum(row(destination, v)), NORMALIZED);
    }
}

TEST_F(VardelClipboardTest, PasteAddOnAColumnIsNormalizedWithThePastedColumnsFirst) {
    // Vertices 0 and 1 of the destination have no influence 3 or 5, so add gives the same result
    // as replace there. Vertex 1's pasted 1.0 leaves influence 1 nothing.
    copy({3, 5});
    paste(destination, VardelClipboard::PASTE_ADD);

    const std::vector<Row> expected = {
        // 0.2 + 0.3 pasted, the others halved.
        {{0, 0.3f}, {1, 0.2f}, {3, 0.2f}, {5, 0.3f}},
        {{3, 0.6f}, {5, 0.4f}},
        {{0, 0.25f}, {1, 0.25f}},
        // 0.5 + 0.1 on influence 3, 0.1 on 5: 0.7 pasted, influence 1 keeps 0.3.
        {{1, 0.3f}, {3, 0.6f}, {5, 0.1f}},
    };
    for (unsigned int v = 0; v < vertexCount; ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        EXPECT_TRUE(rowsNear(row(destination, v), expected[v]));
    }
}

TEST_F(VardelClipboardTest, PastedColumnsOverOneAreScaledTogetherAndTakeTheRow) {
    // Influence 3 of vertex 3 becomes 0.5 + 0.8 = 1.3 before the row cap.
    setRow(source->influenceWeightList, 3, {{3, 0.8f}, {5, 0.2f}});
    // The pasted columns come to 1.3 + 0.2 = 1.5, which exceeds 1. Both are divided by 1.5, and
    // influence 1, with 0.5, gets no room.
    copy({3, 5});
    paste(destination, VardelClipboard::PASTE_ADD);
    EXPECT_TRUE(rowsNear(row(destination, 3), {{3, 1.3f / 1.5f}, {5, 0.2f / 1.5f}}));
}

TEST_F(VardelClipboardTest, PasteSubtractNeverGoesBelowZero) {
    // Vertex 0 now holds 0.1 on influence 3 and 0.3 on influence 5, so both subtractions reach 0.
    // The other influences are not scaled up to refill the row.
    setRow(destination->influenceWeightList, 0, {{0, 0.6f}, {3, 0.1f}, {5, 0.3f}});
    copy({3, 5});
    paste(destination, VardelClipboard::PASTE_SUBTRACT);

    const std::vector<Row> expected = {
        {{0, 0.6f}, {5, 0.0f}}, // 0.1 - 0.2 and 0.3 - 0.3
        {{1, 1.0f}},            // 0 - 0.6 and 0 - 0.4
        {{0, 0.25f}, {1, 0.25f}},
        {{1, 0.5f}, {3, 0.4f}},
    };
    for (unsigned int v = 0; v < vertexCount; ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        EXPECT_TRUE(rowsNear(row(destination, v), expected[v]));
        for (const auto& entry : row(destination, v))
            EXPECT_GE(entry.second, 0.0f);
    }
}

// Influence 9 is absent from the source, so its item is empty. Each paste adds a zero column 9 to
// the destination, and the layer state still compares equal.
TEST_F(VardelClipboardTest, CopyOfAnUnusedInfluencePastesAZeroColumn) {
    copy({9});
    ASSERT_TRUE(clipboard().getItems()[0].weights.empty());
    const LayerState before = stateOf(destination);

    for (const PasteOperation op : {VardelClipboard::PASTE_REPLACE, VardelClipboard::PASTE_ADD,
                                    VardelClipboard::PASTE_SUBTRACT}) {
        paste(destination, op);
        EXPECT_TRUE(destination->influenceWeightList.hasLogicalInfluence(9));
        for (unsigned int v = 0; v < vertexCount; ++v)
            EXPECT_EQ(*destination->influenceWeightList.getLogicalInfluence(9, v), 0.0f);
        EXPECT_TRUE(stateOf(destination) == before);
    }
}

// With no items, only vertex 2 changes: {0: 1.0, 1: 0.5} sums to 1.5 and is divided by it. Vertex
// 0 already sums to 1 and is left identical.
TEST_F(VardelClipboardTest, PasteWithAnEmptyClipboardOnlyCapsRowsAboveOne) {
    setRow(destination->influenceWeightList, 2, {{0, 1.0f}, {1, 0.5f}});
    const Row untouched = row(destination, 0);
    paste(destination, VardelClipboard::PASTE_REPLACE);
    EXPECT_TRUE(rowsNear(row(destination, 2), {{0, 2.0f / 3.0f}, {1, 1.0f / 3.0f}}));
    EXPECT_EQ(row(destination, 0), untouched);
    EXPECT_FALSE(destination->mask.isInitialized());
}

// Pasting does not consume items. The third layer starts empty, so replace gives the source's
// columns 3 and 5. Vertex 2 ends empty because the source has neither there. Pasting twice changes
// nothing more.
TEST_F(VardelClipboardTest, OneCopyPastesIntoSeveralLayers) {
    SkinLayer* third = addLayer(manager, &root(), "third");
    copy({3, 5});
    paste(destination, VardelClipboard::PASTE_REPLACE);
    paste(third, VardelClipboard::PASTE_REPLACE);
    paste(third, VardelClipboard::PASTE_REPLACE);
    EXPECT_EQ(clipboard().getItems().size(), 2u);
    for (unsigned int v = 0; v < vertexCount; ++v) {
        Row expected = row(source, v);
        expected.erase(0);
        expected.erase(7);
        EXPECT_EQ(row(third, v), expected) << "vertex " << v;
    }
}

// ---- paste into masks and blend weights

struct ListPasteCase {
    std::string name;
    PasteOperation operation;
    float current;
    float copied;
    float expected;
};

// The same cases run for both list targets. Only the list values change; the destination's
// influence rows must stay exactly as before.
TEST_F(VardelClipboardTest, MaskAndDqPastesAreClampedToZeroAndOne) {
    const std::vector<ListPasteCase> cases = {
        {"replace", VardelClipboard::PASTE_REPLACE, 0.7f, 0.6f, 0.6f},
        {"add clamps at 1", VardelClipboard::PASTE_ADD, 0.7f, 0.6f, 1.0f},
        {"add", VardelClipboard::PASTE_ADD, 0.25f, 0.5f, 0.75f},
        {"subtract", VardelClipboard::PASTE_SUBTRACT, 0.7f, 0.5f, 0.2f},
        {"subtract clamps at 0", VardelClipboard::PASTE_SUBTRACT, 0.3f, 0.6f, 0.0f},
    };
    for (const std::int32_t target : {PAINT_TARGET_MASK, PAINT_TARGET_DQ}) {
        for (const ListPasteCase& c : cases) {
            SCOPED_TRACE(c.name + (target == PAINT_TARGET_MASK ? " mask" : " dq"));
            SkinLayerWeightList& from =
                target == PAINT_TARGET_MASK ? source->mask : source->dqWeights;
            SkinLayerWeightList& to =
                target == PAINT_TARGET_MASK ? destination->mask : destination->dqWeights;
            setList(from, std::vector<float>(vertexCount, c.copied));
            setList(to, std::vector<float>(vertexCount, c.current));
            const std::vector<Row> rowsBefore = stateOf(destination).rows;

            copy({target});
            paste(destination, c.operation);
            EXPECT_FLOAT_EQ(to.getWeight(0), c.expected);
            EXPECT_FLOAT_EQ(to.getWeight(vertexCount - 1), c.expected);
            EXPECT_TRUE(stateOf(destination).rows == rowsBefore);
        }
    }
}

// Unlike a cut of an absent mask, pasting empty mask and dq items creates initialized lists of
// zeros.
TEST_F(VardelClipboardTest, PasteOfAnAbsentMaskGivesAnInitializedZeroMask) {
    copy({PAINT_TARGET_MASK, PAINT_TARGET_DQ});
    ASSERT_TRUE(clipboard().getItems()[0].weights.empty());
    paste(destination, VardelClipboard::PASTE_REPLACE);
    EXPECT_TRUE(listState(destination->mask) ==
                (ListState{true, std::vector<float>(vertexCount, 0.0f)}));
    EXPECT_TRUE(listState(destination->dqWeights) ==
                (ListState{true, std::vector<float>(vertexCount, 0.0f)}));
}

TEST_F(VardelClipboardTest, ItemsLongerOrShorterThanTheMeshWriteOnlyWhatBothHave) {
    // Lists only grow, so a list can outlive a mesh of fewer vertices.
    setList(source->mask, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
    copy({PAINT_TARGET_MASK});
    paste(destination, VardelClipboard::PASTE_REPLACE);
    EXPECT_EQ(listState(destination->mask).weights, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));

    SkinLayer* shortMask = addLayer(manager, &root(), "short mask");
    setList(shortMask->mask, {0.9f, 0.8f});
    clipboard().clear();
    // The two-value mask overwrites vertices 0 and 1 only, leaving 0.3 and 0.4 from the previous
    // paste.
    clipboard().cutCopyFrom(*shortMask, false, PAINT_TARGET_MASK, nullptr);
    paste(destination, VardelClipboard::PASTE_REPLACE);
    EXPECT_EQ(listState(destination->mask).weights, (std::vector<float>{0.9f, 0.8f, 0.3f, 0.4f}));

    // A destination list past the mesh keeps its tail, and undo stays exact.
    SkinLayer* longMask = addLayer(manager, &root(), "long mask");
    setList(longMask->mask, {0, 0, 0, 0, 0.5f, 0.5f, 0.5f});
    const LayerState before = stateOf(longMask);
    setList(source->mask, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f});
    copy({PAINT_TARGET_MASK});
    LayerWeightsChange record;
    // Add writes the first four entries (0 + 0.1 … 0 + 0.4); entries 4 to 6 of the seven-entry
    // list keep 0.5. The undo must restore the whole list.
    clipboard().restoreTo(*longMask, VardelClipboard::PASTE_ADD, record);
    EXPECT_EQ(listState(longMask->mask).weights,
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.5f, 0.5f}));
    record.undo();
    EXPECT_TRUE(stateOf(longMask) == before);
}

// ---- undo of a paste and what the flattener is told

TEST_F(VardelClipboardTest, UndoAndRedoOfAPasteReturnExactlyTheStatesBeforeAndAfter) {
    setList(source->mask, {0.1f, 0.2f, 0.3f, 0.4f});
    setList(source->dqWeights, {0.5f, 0.5f, 0.5f, 0.5f});
    setList(destination->dqWeights, {0.75f, 0.0f, 0.25f, 1.0f});
    // Items cover all three kinds: columns 5 and 3, the mask, and the dq list. Each operation
    // starts from the state the previous loop's undo restored.
    copy({5, PAINT_TARGET_MASK, 3, PAINT_TARGET_DQ});

    for (const PasteOperation op : {VardelClipboard::PASTE_REPLACE, VardelClipboard::PASTE_ADD,
                                    VardelClipboard::PASTE_SUBTRACT}) {
        SCOPED_TRACE(static_cast<int>(op));
        const LayerState before = stateOf(destination);
        LayerWeightsChange record;
        clipboard().restoreTo(*destination, op, record);
        const LayerState after = stateOf(destination);
        // Each operation must change something. For example, the mask is created by the paste,
        // since the destination had none.
        ASSERT_FALSE(after == before);
        EXPECT_TRUE(record.isUndoable());

        record.undo();
        EXPECT_TRUE(stateOf(destination) == before);
        EXPECT_FALSE(destination->mask.isInitialized()) << "the mask did not exist before";
        record.redo();
        EXPECT_TRUE(stateOf(destination) == after);
        record.undo();
        EXPECT_TRUE(stateOf(destination) == before);
    }
}

// Only a dq item was copied, so the weights and mask records must hold no change.
TEST_F(VardelClipboardTest, APasteSavesOnlyThePartsItsItemsTarget) {
    copy({PAINT_TARGET_DQ});
    LayerWeightsChange record;
    clipboard().restoreTo(*destination, VardelClipboard::PASTE_ADD, record);
    EXPECT_EQ(record.weights.numChanges(), 0u);
    EXPECT_EQ(record.mask.numChanges(), 0u);
    EXPECT_EQ(record.dqWeights.numChanges(), 1u);
}

TEST_F(VardelClipboardTest, APasteMarksTheWholeLayerChangedAndMixesItIntoTheRoot) {
    // The source is disabled and flushed first, so the check after the inner scope expects the
    // root rows to match the destination's rows.
    source->setEnabled(false);
    flush();
    copy({3, 5});
    {
        // While this scope is open the pending changes can be inspected; the root rows are checked
        // only after it closes. The paste marks all vertexCount vertices with CHANGE_ALL rather
        // than listing the touched ones.
        FlushUpdates outer(manager);
        paste(destination, VardelClipboard::PASTE_REPLACE);
        EXPECT_TRUE(destination->isDirty());
        const VertexRange& pending = manager.getFlattener().getPendingChanges();
        EXPECT_EQ(pending.size(), vertexCount);
        EXPECT_EQ(pending.changeType, VertexRange::CHANGE_ALL);
    }
    EXPECT_TRUE(rowsNear(rootRow(0), row(destination, 0)));
    EXPECT_TRUE(rowsNear(rootRow(1), row(destination, 1)));
}

} // namespace
