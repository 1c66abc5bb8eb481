// The brush handler copies only the rows a stamp reads; the plain definition of the modes
// copies whole layers. Random strokes on two identical layers, one painted each way, must give
// the same weights bit for bit after every stamp, mirror included, and undo back to the start.

#include "core/paintcontext/brushHandler.h"

#include "core/LayerWeightsChange.h"
#include "core/SelectionWeight.h"
#include "core/SkinLayer.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"

#include "plugin/core/layerTestUtils.h"

#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::LayerState;
using layers_test::stateOf;

// A 6 x 4 grid of 24 vertices with four influences per row; an even column count leaves no vertex
// on the mirror plane.
constexpr int COLUMNS = 6;
constexpr int ROWS = 4;
constexpr unsigned int VERTICES = COLUMNS * ROWS;
constexpr unsigned int INFLUENCES = 4;

// A grid symmetric about x = 0: vertex r * COLUMNS + c at x = c - 2.5, z = r.
MObject createGrid() {
    // Rows run along z and columns along x, centred so that column c mirrors column COLUMNS - 1 -
    // c.
    MPointArray points;
    for (int r = 0; r < ROWS; ++r)
        for (int c = 0; c < COLUMNS; ++c)
            points.append(MPoint(c - (COLUMNS - 1) / 2.0, 0.0, r));
    MIntArray counts;
    MIntArray connects;
    // One quad per grid cell, its corners listed around the cell: 15 faces for a 6 x 4 grid.
    for (int r = 0; r + 1 < ROWS; ++r) {
        for (int c = 0; c + 1 < COLUMNS; ++c) {
            counts.append(4);
            for (const int v : {r * COLUMNS + c, r * COLUMNS + c + 1, (r + 1) * COLUMNS + c + 1,
                                (r + 1) * COLUMNS + c})
                connects.append(v);
        }
    }
    const MObject transform = MFnTransform().create();
    return MFnMesh().create(static_cast<int>(VERTICES), static_cast<int>(counts.length()), points,
                            counts, connects, transform);
}

// One layer set painted by its own handler. Each stroke's change is kept so the test can undo all
// strokes at the end in reverse order.
struct Painted {
    SkinLayerManager manager;
    SkinLayer* layer = nullptr;
    BrushHandler handler;
    std::vector<std::unique_ptr<LayerWeightsChange>> changes;

    Painted(const MObject& mesh, bool whole) {
        manager.setInputMesh(mesh);
        // Influences 0 and 1 map to each other and 2 and 3 to themselves, so a mirrored stamp
        // moves weight between the first two columns.
        Transfer::LocalMirrorConfiguration& mirror = manager.getMirrorConfiguration();
        mirror.influencesMapping.add(0, 1);
        mirror.influencesMapping.add(1, 0);
        mirror.influencesMapping.add(2, 2);
        mirror.influencesMapping.add(3, 3);
        layer = addLayer(manager, manager.getRootLayer(), "painted");
        auto cloud = std::make_shared<SurfaceNeighbourPointCloud>();
        cloud->init(mesh);
        // The one difference between the two painted sets: whole-layer copies or copies of just
        // the rows a stamp reads.
        handler.setWholeLayerCopies(whole);
        handler.startTool(manager, cloud);
    }
};

// Rows with some zero weights, summing to 1 or a little less; masks and blend weights that
// exist or not.
void fillLayer(SkinLayer& layer, std::mt19937 random) {
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    InfluenceWeightsMap& weights = layer.influenceWeightList;
    for (unsigned int i = 0; i < INFLUENCES; ++i)
        weights.addInfluenceMapping(i);
    for (unsigned int v = 0; v < VERTICES; ++v) {
        float* row = weights.getVertWeights(v);
        float sum = 0.0F;
        for (unsigned int i = 0; i < INFLUENCES; ++i)
            sum += row[i] = unit(random) < 0.3F ? 0.0F : unit(random);
        // About one row in five sums to 0.8 instead of 1, so the modes also meet rows that are not
        // normalized.
        const float total = unit(random) < 0.2F ? 0.8F : 1.0F;
        for (unsigned int i = 0; i < INFLUENCES && sum > 0.0F; ++i)
            row[i] *= total / sum;
    }
    // The mask and the dq weights are each left out about 30 percent of the time, so strokes meet
    // both layers with and without them.
    for (SkinLayerWeightList* list : {&layer.mask, &layer.dqWeights}) {
        if (unit(random) < 0.3F)
            continue;
        list->resize(VERTICES, 0.0F);
        for (unsigned int v = 0; v < VERTICES; ++v)
            list->setWeight(v, unit(random));
    }
}

PaintModeSettings randomSettings(std::mt19937& random) {
    std::uniform_real_distribution<float> unit(0.0F, 1.0F);
    PaintModeSettings settings;
    // The mode is drawn from 1 to 5, and buildDefaultSettings fills in that mode's defaults before
    // the other fields are randomised.
    buildDefaultSettings(settings, std::uniform_int_distribution<int>(1, 5)(random));
    settings.intensity = unit(random);
    settings.redistributeRemovedWeight = unit(random) < 0.5F;
    settings.fixedInfluencesPerVertex = unit(random) < 0.5F;
    settings.influencesLimit = std::uniform_int_distribution<unsigned int>(0, 3)(random);
    settings.iterations = std::uniform_int_distribution<unsigned int>(1, 3)(random);
    settings.mirror = unit(random) < 0.4F;
    return settings;
}

// A stamp around a vertex: it and its grid neighbours within one step, at random opacities.
void stampAround(Painted& painted, unsigned int centre, float value,
                 const std::vector<float>& opacities) {
    // Clears the previous stamp's vertices so only this stamp's neighbourhood is painted.
    painted.handler.clearStampRange();
    const int r = static_cast<int>(centre) / COLUMNS;
    const int c = static_cast<int>(centre) % COLUMNS;
    std::size_t next = 0;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            // The opacity index advances before the bounds check, so each offset uses the same
            // entry of opacities even at the border. A corner centre such as 0 raises only entries
            // 4, 5, 7 and 8.
            const float opacity = opacities[next++];
            if (r + dr < 0 || r + dr >= ROWS || c + dc < 0 || c + dc >= COLUMNS)
                continue;
            painted.handler.raiseStampVertex((r + dr) * COLUMNS + c + dc, value, opacity);
        }
    }
    painted.handler.stamp();
}

class BrushHandlerCopiesTest : public ::testing::Test {
protected:
    // Maya's thread pool is set up before each test and released after it.
    void SetUp() override { ASSERT_EQ(MThreadPool::init(), MS::kSuccess); }
    void TearDown() override { MThreadPool::release(); }
};

TEST_F(BrushHandlerCopiesTest, RowsCopiedOnFirstTouchPaintAsWholeCopies) {
    const MObject mesh = createGrid();
    for (unsigned int seed = 0; seed < 60; ++seed) {
        Painted whole(mesh, true);
        Painted sparse(mesh, false);
        std::mt19937 random(seed);
        // fillLayer takes the generator by value, so both calls draw the same numbers and fill
        // identical layers, and the caller's generator is not advanced.
        fillLayer(*whole.layer, random);
        fillLayer(*sparse.layer, random);
        const LayerState start = stateOf(*whole.layer, VERTICES);
        ASSERT_EQ(stateOf(*sparse.layer, VERTICES), start);

        for (int stroke = 0; stroke < 3; ++stroke) {
            const PaintModeSettings settings = randomSettings(random);
            // Targets run from -3 to 4, beyond the four influences on both sides, so out-of-range
            // targets are compared too.
            const std::int32_t target = std::uniform_int_distribution<int>(-3, 4)(random);
            // Both handlers begin the same stroke with the same settings, so any difference can
            // only come from how rows are copied.
            for (Painted* painted : {&whole, &sparse}) {
                painted->changes.push_back(std::make_unique<LayerWeightsChange>());
                painted->handler.beginStroke(*painted->changes.back(), settings, *painted->layer,
                                             target);
            }
            const int stamps = std::uniform_int_distribution<int>(1, 6)(random);
            for (int s = 0; s < stamps; ++s) {
                const unsigned int centre =
                    std::uniform_int_distribution<unsigned int>(0, VERTICES - 1)(random);
                std::vector<float> opacities(9);
                for (float& opacity : opacities)
                    opacity = std::uniform_real_distribution<float>(0.0F, 1.0F)(random);
                stampAround(whole, centre, settings.intensity, opacities);
                stampAround(sparse, centre, settings.intensity, opacities);
                // Compared after every stamp, so the first stamp that differs is reported with its
                // seed, stroke, mode, target and mirror setting.
                ASSERT_EQ(stateOf(*sparse.layer, VERTICES), stateOf(*whole.layer, VERTICES))
                    << "seed " << seed << ", stroke " << stroke << ", stamp " << s << ", mode "
                    << settings.mode << ", target " << target << ", mirror " << settings.mirror;
            }
        }
        for (Painted* painted : {&whole, &sparse}) {
            // Changes are undone newest first, each restoring the state its stroke started from,
            // until the layer is back to its filled start.
            for (auto it = painted->changes.rbegin(); it != painted->changes.rend(); ++it)
                (*it)->undo();
            EXPECT_EQ(stateOf(*painted->layer, VERTICES), start) << "seed " << seed << ": undo";
        }
    }
}

// Vertex r * COLUMNS + c lies at x = c - 2.5: columns 0 to 2 on the negative side.
TEST_F(BrushHandlerCopiesTest, TheFirstStampOfAMirroredStrokeFixesTheSideMirroredFrom) {
    const MObject mesh = createGrid();
    Painted painted(mesh, false);
    std::mt19937 random(7);
    fillLayer(*painted.layer, random);
    MFnMesh meshFn(mesh);
    const float* positions = meshFn.getRawPoints();
    const SelectionWeight everything;
    PaintModeSettings settings;
    buildDefaultSettings(settings, PAINT_MODE_REPLACE);
    // With a radius of 0.5 and a grid spacing of 1, each stamp reaches only its seed vertex.
    settings.brushRadius = 0.5;
    settings.mirror = true;

    // Builds stamp input by hand: the vertex position as the centre, the vertex as the single
    // seed, and the whole mesh selected through the default SelectionWeight.
    const auto stampAt = [&](int vertex, bool decide) {
        BrushHandler::StampInput input;
        input.decideMirrorSide = decide;
        input.centre = VectorMath::vector::fromArray(positions, std::size_t(vertex));
        input.seeds = &vertex;
        input.seedCount = 1;
        painted.handler.collectStampRange(positions, VERTICES, input, everything);
        painted.handler.stamp();
    };
    LayerWeightsChange change;
    painted.handler.beginStroke(change, settings, *painted.layer, 0);
    // Vertex 7 lies at x = -1.5, so the first stamp sets the stroke to mirror from negative to
    // positive.
    stampAt(COLUMNS + 1, true);
    EXPECT_EQ(painted.handler.getMirrorOptions().direction, Transfer::negativeToPositive);
    // On the positive side the stamp is overwritten by the mirror of its counterpart.
    stampAt(COLUMNS + 4, true);
    EXPECT_EQ(painted.handler.getMirrorOptions().direction, Transfer::negativeToPositive);
    const InfluenceWeightsMap& weights = painted.layer->influenceWeightList;
    EXPECT_EQ(*weights.getLogicalInfluence(1, COLUMNS + 4),
              *weights.getLogicalInfluence(0, COLUMNS + 1));
    EXPECT_EQ(*weights.getLogicalInfluence(0, COLUMNS + 1), 1.0F);

    // Without the decision every stamp's mirror picks its side from its own vertices.
    LayerWeightsChange undecided;
    painted.handler.beginStroke(undecided, settings, *painted.layer, 0);
    // A stamp on the positive side with no decision leaves the direction at guess. Vertex 10 keeps
    // its own paint, and its mirror reaches vertex 7 in influence 1.
    stampAt(COLUMNS + 4, false);
    EXPECT_EQ(painted.handler.getMirrorOptions().direction, Transfer::guess);
    EXPECT_EQ(*weights.getLogicalInfluence(0, COLUMNS + 4), 1.0F);
    EXPECT_EQ(*weights.getLogicalInfluence(1, COLUMNS + 1), 1.0F);
}

} // namespace
