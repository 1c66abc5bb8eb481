/*
 * Tests LayerWeightsChange, an undo record bound to one layer with a part each for influence
 * weights, mask and dq weights. Before an edit, a part's saveUndoInfo snapshots the touched rows
 * of a vertex range; undo swaps the layer's rows back and remixes the root, and redo repeats the
 * edit. The tests cover whole, interval and indexed ranges, overlapping saves, a mask or weight
 * list that did not exist, an influence gained after the save, and records that are unbound or
 * empty.
 */
#include "core/LayerWeightsChange.h"

#include "core/SkinLayer.h"
#include "core/VertexInfluenceData.h"
#include "core/VertexWeightData.h"

#include "layerTestUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::LayerManagerTest;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::setAllRows;
using layers_test::setRow;

// The end is exclusive: interval(5, 10) covers vertices 5 to 9.
VertexRange interval(unsigned int from, unsigned int to) {
    VertexRange range;
    range.changedFrom = from;
    range.changedTo = to;
    range.changeType = VertexRange::CHANGE_ALL;
    return range;
}

// Vertices are added one by one in the order given, which need not be sorted.
VertexRange indexed(std::initializer_list<unsigned int> vertices) {
    VertexRange range;
    range.changeType = VertexRange::CHANGE_ALL;
    for (const unsigned int v : vertices)
        range.addVertex(v);
    return range;
}

using layers_test::LayerState;
using layers_test::ListState;
using layers_test::listState;
using layers_test::stateOf;

// Each vertex gets its own value (base 0.5 gives 0.5, 0.51, 0.52...), so a restore that moves
// values between vertices shows as a difference.
void fillList(SkinLayerWeightList& list, unsigned int count, float base) {
    list.resize(count, 0.0f);
    for (unsigned int v = 0; v < count; ++v)
        list.setWeight(v, base + 0.01f * static_cast<float>(v));
}

class LayerWeightsChangeTest : public LayerManagerTest {
protected:
    // Every row sums to 1 with distinct values, e.g. vertex 4 holds 0.29 on influence 0 and 0.71
    // on influence 1; the flush makes the root mix current before the record is bound.
    void SetUp() override {
        LayerManagerTest::SetUp();
        layer = addLayer(manager, &root(), "edited");
        for (unsigned int v = 0; v < vertexCount; ++v)
            setRow(layer->influenceWeightList, v, {{0, 0.25f + 0.01f * v}, {1, 0.75f - 0.01f * v}});
        flush();
        // The fixture's record is bound to this layer; tests on another layer build their own
        // record.
        change.setLayer(*layer);
    }

    LayerState state() const { return stateOf(*layer, vertexCount); }

    SkinLayer* layer = nullptr;
    LayerWeightsChange change;
};

// ---- undo and redo per target and range kind

struct EditCase {
    std::string name;
    VertexRange range;
    // Which part of the record observes what the edit changes, and the edit itself.
    std::function<void(LayerWeightsChange&, const VertexRange&)> save;
    std::function<void(SkinLayer&, unsigned int vertex)> edit;
};

void saveWeights(LayerWeightsChange& c, const VertexRange& r) {
    c.weights.saveUndoInfo(r);
}
void saveMask(LayerWeightsChange& c, const VertexRange& r) {
    c.mask.saveUndoInfo(r);
}
void saveDq(LayerWeightsChange& c, const VertexRange& r) {
    c.dqWeights.saveUndoInfo(r);
}

// Moves the vertex onto influence 2, which the layer did not have before the edit.
void paintNewInfluence(SkinLayer& l, unsigned int v) {
    setRow(l.influenceWeightList, v, {{2, 1}});
}
void paintMask(SkinLayer& l, unsigned int v) {
    l.mask.setWeight(v, 0.125f);
}
void paintDq(SkinLayer& l, unsigned int v) {
    l.dqWeights.setWeight(v, 0.875f);
}

// The mask and dq lists are filled first, so their edits change existing values instead of
// creating a list.
TEST_F(LayerWeightsChangeTest, UndoRestoresExactlyAndRedoRepeatsTheEdit) {
    fillList(layer->mask, vertexCount, 0.5f);
    fillList(layer->dqWeights, vertexCount, 0.1f);

    const std::vector<std::pair<std::string, VertexRange>> ranges = {
        {"whole layer", interval(0, vertexCount)},
        {"interval 5..9", interval(5, 10)},
        {"indexed 17, 3, 8", indexed({17, 3, 8})},
    };
    // Each target pairs a part of the record with an edit of the list that part watches; with
    // three ranges this gives nine combinations.
    const std::vector<EditCase> targets = {
        {"weights", {}, saveWeights, paintNewInfluence},
        {"mask", {}, saveMask, paintMask},
        {"dq", {}, saveDq, paintDq},
    };

    for (const auto& range : ranges) {
        for (const EditCase& target : targets) {
            SCOPED_TRACE(range.first + ", " + target.name);
            LayerWeightsChange record;
            record.setLayer(*layer);
            const LayerState before = state();

            target.save(record, range.second);
            range.second.forEach([&](unsigned int v) { target.edit(*layer, v); });
            const LayerState after = state();
            // Without a real change, the equality after undo would prove nothing.
            ASSERT_FALSE(after == before);

            record.undo();
            EXPECT_TRUE(state() == before);
            record.redo();
            EXPECT_TRUE(state() == after);
            // A second undo after redo shows the record can be replayed more than once.
            record.undo();
            EXPECT_TRUE(state() == before);
        }
    }
}

TEST_F(LayerWeightsChangeTest, UndoAndRedoRemixTheLayerIntoTheRoot) {
    const Row before = rowOf(layer->influenceWeightList, 4);
    ASSERT_EQ(rootRow(4), before);

    // Only vertex 4 is saved; the edit is flushed inside the scope, so the root already shows the
    // new row before undo.
    change.weights.saveUndoInfo(indexed({4}));
    {
        FlushUpdates scope(manager);
        setRow(layer->influenceWeightList, 4, {{1, 1}});
        layer->wholeLayerChanged(VertexRange::CHANGE_WEIGHTS);
    }
    ASSERT_EQ(rootRow(4), (Row{{1, 1}}));

    // No flush follows undo or redo, so the root comparison shows the record remixing the layer
    // itself.
    change.undo();
    EXPECT_EQ(rootRow(4), before);
    change.redo();
    EXPECT_EQ(rootRow(4), (Row{{1, 1}}));
}

// ---- documented edge cases

TEST_F(LayerWeightsChangeTest, OverlappingSavesRestoreTheValueFromBeforeTheFirstSave) {
    const Row original = rowOf(layer->influenceWeightList, 5);

    // Vertex 5 lies in both saves, and the second save sees the already edited row; undo must
    // still give the row from before the first save, and each save counts as one change.
    change.weights.saveUndoInfo(interval(3, 7));
    setRow(layer->influenceWeightList, 5, {{0, 1}});
    change.weights.saveUndoInfo(indexed({5, 6}));
    setRow(layer->influenceWeightList, 5, {{1, 1}});
    EXPECT_EQ(change.weights.numChanges(), 2u);

    change.undo();
    EXPECT_EQ(rowOf(layer->influenceWeightList, 5), original);
    change.redo();
    // Redo gives the last edit's row, not the one between the two saves.
    EXPECT_EQ(rowOf(layer->influenceWeightList, 5), (Row{{1, 1}}));
}

TEST_F(LayerWeightsChangeTest, AMaskThatDidNotExistComesBackAsNoMaskNotAsZeros) {
    ASSERT_FALSE(layer->mask.isInitialized());
    // The save is taken while the layer has no mask, so undo must leave the mask uninitialized,
    // not zero-filled.
    change.mask.saveUndoInfo(interval(2, 4));
    layer->mask.resize(vertexCount, 0.0f);
    layer->mask.setWeight(2, 0.3f);
    layer->mask.setWeight(3, 0.6f);
    const ListState painted = listState(layer->mask);

    change.undo();
    EXPECT_FALSE(layer->mask.isInitialized());
    change.redo();
    EXPECT_TRUE(listState(layer->mask) == painted);
    change.undo();
    EXPECT_FALSE(layer->mask.isInitialized());
}

TEST_F(LayerWeightsChangeTest, AnInfluenceGainedAfterTheSnapshotEndsAtZeroOnTheRestoredVertices) {
    const LayerState before = state();
    change.weights.saveUndoInfo(interval(10, 13));
    for (unsigned int v = 10; v <= 12; ++v)
        setRow(layer->influenceWeightList, v, {{0, 0.5f}, {7, 0.5f}});
    ASSERT_TRUE(layer->influenceWeightList.hasLogicalInfluence(7));

    change.undo();
    // getLogicalInfluence must still find influence 7 after undo; the column remains and reads 0
    // at the restored vertices 10 to 12.
    for (unsigned int v = 10; v <= 12; ++v)
        EXPECT_EQ(*layer->influenceWeightList.getLogicalInfluence(7, v), 0.0f) << v;
    EXPECT_TRUE(state() == before);
    change.redo();
    EXPECT_EQ(rowOf(layer->influenceWeightList, 11), (Row{{0, 0.5f}, {7, 0.5f}}));
}

TEST_F(LayerWeightsChangeTest, WeightsOfALayerWithoutRowsComeBackAsZeros) {
    SkinLayer* fresh = addLayer(manager, &root(), "fresh");
    ASSERT_FALSE(fresh->influenceWeightList.isInitialized());
    LayerWeightsChange record;
    record.setLayer(*fresh);
    // The fresh layer's weight list is uninitialized when the whole range is saved.
    record.weights.saveUndoInfo(interval(0, vertexCount));
    setAllRows(fresh->influenceWeightList, {{3, 1}});
    const LayerState painted = stateOf(*fresh, vertexCount);

    record.undo();
    // Unlike the mask case, the weights come back as rows that read empty.
    for (unsigned int v = 0; v < vertexCount; ++v)
        EXPECT_TRUE(rowOf(fresh->influenceWeightList, v).empty()) << v;
    record.redo();
    EXPECT_TRUE(stateOf(*fresh, vertexCount) == painted);
}

TEST_F(LayerWeightsChangeTest, ARecordNeverBoundDoesNothing) {
    // A record without setLayer is not undoable, and its undo and redo change no weights and leave
    // the flushed layer clean; the bound record is undoable even with nothing saved.
    LayerWeightsChange unbound;
    EXPECT_FALSE(unbound.isUndoable());
    EXPECT_TRUE(change.isUndoable());
    const LayerState before = state();
    unbound.undo();
    unbound.redo();
    EXPECT_TRUE(state() == before);
    EXPECT_FALSE(layer->isDirty());
}

TEST_F(LayerWeightsChangeTest, UndoWithNothingSavedChangesNoWeights) {
    const LayerState before = state();
    change.undo();
    change.redo();
    EXPECT_TRUE(state() == before);
}

// ---- snapshots hold the touched rows only

TEST_F(LayerWeightsChangeTest, SnapshotsTakeMemoryInProportionToTheRangeNotTheMesh) {
    // A range whose set once held far more vertices than it holds now.
    VertexRange stroke = indexed({});
    for (unsigned int v = 0; v < vertexCount; ++v)
        stroke.addVertex(v);
    stroke.reset();
    stroke.addVertex(9);
    stroke.addVertex(2);

    // Two vertices times two influence columns give four stored weights; vertices are stored
    // sorted as 2 then 9, so vertex 9's row starts at index 2.
    SkinLayerUndoRedo::VertexInfluenceData rows;
    SkinLayerUndoRedo::snapshot(layer->influenceWeightList, rows, stroke);
    EXPECT_EQ(rows.weights.size, 2u * 2u);
    EXPECT_EQ(rows.logicalInfluences, (std::vector<unsigned int>{0, 1}));
    EXPECT_EQ(rows.range.sortedValues, (std::vector<unsigned int>{2, 9}));
    // Rows are stored in ascending vertex order.
    EXPECT_EQ(rows.weights.get()[0], *layer->influenceWeightList.getLogicalInfluence(0, 2));
    EXPECT_EQ(rows.weights.get()[2], *layer->influenceWeightList.getLogicalInfluence(0, 9));

    fillList(layer->dqWeights, vertexCount, 0.0f);
    SkinLayerUndoRedo::VertexWeightData scalars;
    SkinLayerUndoRedo::snapshot(layer->dqWeights, scalars, stroke);
    // The scalar snapshot records the list's full length next to just the two saved values.
    EXPECT_EQ(scalars.size, static_cast<int>(vertexCount));
    EXPECT_EQ(scalars.weights.size, 2u);
    EXPECT_EQ(scalars.weights.get()[1], layer->dqWeights.getWeight(9));

    SkinLayerUndoRedo::VertexWeightData noList;
    // The mask is uninitialized, so its snapshot has size 0 and holds no weights.
    SkinLayerUndoRedo::snapshot(layer->mask, noList, stroke);
    EXPECT_EQ(noList.size, 0);
    EXPECT_TRUE(noList.weights.empty());
}

#ifdef VRDL2_ASSERTIONS
// Built only with VRDL2_ASSERTIONS: saving from a WeightsChange that watches no list stops on the
// observedWeights assertion.
TEST_F(LayerWeightsChangeTest, SavingWithoutAnObservedTargetIsAProgrammingError) {
    SkinLayerUndoRedo::WeightsChange<SkinLayerUndoRedo::VertexWeightData, SkinLayerWeightList>
        unobserved;
    EXPECT_DEATH(unobserved.saveUndoInfo(interval(0, 1)), "observedWeights != nullptr");
}
#endif

} // namespace
