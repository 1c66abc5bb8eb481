// The flattener's root rows against a plain reference mix of random layer trees: each layer
// "over"-blends its enabled children bottom to top, in double precision, straight from the
// rule (a child with row sum s at vertex opacity o takes s * o of the row; what is below keeps
// at most the rest and is never scaled up; a group's result is capped at a sum of 1).

#include "core/SkinLayerManager.h"

#include "layerTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using layers_test::addLayer;
using layers_test::Row;

using RefRow = std::map<unsigned int, double>;

double sum(const RefRow& row) {
    double total = 0.0;
    for (const auto& entry : row)
        total += entry.second;
    return total;
}

// Maps each physical column back to its logical influence through inflPhysicalToLogical. A list
// that is not initialized gives an empty row.
RefRow ownRow(const SkinLayer& layer, unsigned int vertex) {
    RefRow row;
    const InfluenceWeightsMap& map = layer.influenceWeightList;
    if (!map.isInitialized())
        return row;
    for (unsigned int c = 0; c < map.getNumMappedInfluences(); ++c)
        row[map.inflPhysicalToLogical[c]] = *map.getVertWeights(vertex, c);
    return row;
}

// A leaf returns its own row. A group folds its enabled children in list order, so each later
// child blends over the result of those before it.
RefRow referenceMix(const SkinLayer& layer, unsigned int vertex) {
    if (layer.getChildren().empty())
        return ownRow(layer, vertex);
    RefRow result;
    for (const SkinLayer* child : layer.getChildren()) {
        if (!child->isEnabled())
            continue;
        const RefRow childRow = referenceMix(*child, vertex);
        double opacity = child->getOpacity();
        if (child->mask.isInitialized())
            opacity *= child->mask.getWeight(vertex);
        const double s = sum(childRow);
        const double p = sum(result);
        // A running sum at or under 1e-6 counts as empty, and the child's contribution then
        // replaces entries instead of adding to them.
        const bool empty = p <= 1e-6;
        if (!empty) {
            // What is below keeps at most 1 - s * opacity of the row. For example, with 0.8 below
            // and a child of s = 0.5 at opacity 1, scale is 0.5 / 0.8 = 0.625 and the lower
            // entries fall to a total of 0.5. When the rest already fits, scale is 1 or more and
            // nothing is touched.
            const double scale = (1.0 - s * opacity) / p;
            if (scale < 1.0) {
                for (auto& entry : result)
                    entry.second *= scale;
            }
        }
        for (const auto& entry : childRow) {
            const double contribution = entry.second * opacity;
            result[entry.first] = empty ? contribution : result[entry.first] + contribution;
        }
    }
    // A group total above 1 is normalized back to 1. For example, a total of 1.25 divides every
    // entry by 1.25.
    const double total = sum(result);
    if (total > 1.0) {
        for (auto& entry : result)
            entry.second /= total;
    }
    return result;
}

// Builds a random layer tree in the manager from a fixed seed, so a failing seed replays the same
// tree and edits. Every created layer is kept in all, for picking edits and for describing the
// tree.
class RandomTree {
public:
    RandomTree(SkinLayerManager& manager, unsigned int seed) : manager(manager), random(seed) {}

    void build() {
        // One to three subtrees are added directly under the root.
        const int topLevel = 1 + pick(3);
        for (int i = 0; i < topLevel; ++i)
            addSubtree(manager.getRootLayer(), 0);
    }

    // One random edit, reported to the flattener the way the edit road reports it.
    void editOnce() {
        // Any created layer, group or leaf, can be picked. It then gets one of four edits: a new
        // opacity, an enable toggle, new rows on random vertices, or a mask change.
        SkinLayer& layer = *all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        switch (pick(4)) {
        case 0:
            layer.setOpacity(uniform());
            break;
        case 1:
            layer.setEnabled(!layer.isEnabled());
            break;
        case 2: {
            // Groups hold no rows of their own to edit, so on a group this round changes nothing
            // but still counts among the twelve edits.
            if (!layer.getChildren().empty())
                break;
            VertexRange range;
            range.changeType = VertexRange::CHANGE_WEIGHTS;
            const int count = 1 + pick(25);
            for (int i = 0; i < count; ++i) {
                // Vertices may repeat, in which case the row is refilled and the vertex added to
                // the range again.
                const unsigned int vertex = static_cast<unsigned int>(pick(vertexCount()));
                fillRow(layer, vertex);
                range.addVertex(vertex);
            }
            // The report sits inside a scope so that closing the scope mixes the change before the
            // caller checks the root.
            FlushUpdates scope(manager);
            layer.vertexRangeChanged(range);
            break;
        }
        default: {
            // A masked layer loses its mask half the time. Otherwise the mask is created or
            // replaced with fresh random weights at every vertex. In both cases the whole layer is
            // reported as a mask change.
            if (layer.mask.isInitialized() && pick(2) == 0) {
                layer.mask.release();
            } else {
                layer.mask.resize(static_cast<unsigned int>(vertexCount()), 0.0f);
                for (int v = 0; v < vertexCount(); ++v)
                    layer.mask.setWeight(static_cast<unsigned int>(v), uniform());
            }
            FlushUpdates scope(manager);
            layer.wholeLayerChanged(VertexRange::CHANGE_MASK);
            break;
        }
        }
    }

    // One line per layer with its parent, enabled state, opacity and whether it is masked. This is
    // appended to failures so a seed's tree can be read without rerunning it.
    std::string describe() const {
        std::string text;
        for (const SkinLayer* layer : all) {
            text += toString(layer) + " parent " + toString(layer->getParent()) +
                    (layer->isEnabled() ? "" : " disabled") + " opacity " +
                    std::to_string(layer->getOpacity()) +
                    (layer->mask.isInitialized() ? " masked" : "") + "\n";
        }
        return text;
    }

private:
    int vertexCount() const { return static_cast<int>(manager.getMeshVertCount()); }
    // Draws a uniform integer in 0 .. n - 1, so n must be at least 1. This holds for all because
    // build always adds at least one layer.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    float uniform() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random); }

    // Each layer is named by its index in all, and randomly gets an opacity (1 in 4), a disabled
    // state (1 in 5) and a mask (1 in 3). At depth 0 or 1, one layer in three becomes a group of
    // one to three children and gets no rows. Every other layer is a leaf filled at all vertices,
    // so trees reach at most three levels below the root.
    void addSubtree(SkinLayer* parent, int depth) {
        SkinLayer* layer = addLayer(manager, parent, "l" + std::to_string(all.size()));
        all.push_back(layer);
        if (pick(4) == 0)
            layer->setOpacity(uniform());
        if (pick(5) == 0)
            layer->setEnabled(false);
        if (pick(3) == 0) {
            layer->mask.resize(static_cast<unsigned int>(vertexCount()), 0.0f);
            for (int v = 0; v < vertexCount(); ++v)
                layer->mask.setWeight(static_cast<unsigned int>(v), uniform());
        }
        if (depth < 2 && pick(3) == 0) {
            const int children = 1 + pick(3);
            for (int i = 0; i < children; ++i)
                addSubtree(layer, depth + 1);
            return;
        }
        for (int v = 0; v < vertexCount(); ++v)
            fillRow(*layer, static_cast<unsigned int>(v));
    }

    // A few of a sparse set of logical influences, summing to a random total of at most 1;
    // some rows are empty and some sum to exactly 1.
    void fillRow(SkinLayer& layer, unsigned int vertex) {
        // The gaps between these logical indices make them differ from the physical columns they
        // are stored in.
        static const unsigned int logicals[] = {0, 2, 3, 7, 11, 12};
        Row row;
        // Zero to three draws: a repeated logical overwrites its earlier value, and zero draws
        // leave the row empty.
        const int count = pick(4);
        for (int i = 0; i < count; ++i)
            row[logicals[pick(6)]] = uniform() + 0.01f;
        float total = 0.0f;
        for (const auto& entry : row)
            total += entry.second;
        // One row in three targets a sum of exactly 1 and the others a uniform random total. The
        // 0.999999 factor keeps float rounding from carrying the rescaled sum past the target.
        const float target = pick(3) == 0 ? 1.0f : uniform();
        for (auto& entry : row)
            entry.second = entry.second / total * target * 0.999999f;
        layers_test::setRow(layer.influenceWeightList, vertex, row);
    }

    SkinLayerManager& manager;
    std::mt19937 random;
    std::vector<SkinLayer*> all;
};

class FlattenerRandomTreeTest : public ::testing::Test {
protected:
    static constexpr unsigned int VERTEX_COUNT = 40;

    // The flattener can mix on the host thread pool, so each test starts the pool and releases it
    // when done.
    void SetUp() override { ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode()); }
    void TearDown() override { MThreadPool::release(); }

    // Rounds the double reference to float and compares every root row within 2e-5. It stops at
    // the first vertex that differs and names it.
    static ::testing::AssertionResult rootMatchesReference(const SkinLayerManager& manager) {
        const SkinLayer& root = *manager.getRootLayer();
        for (unsigned int v = 0; v < VERTEX_COUNT; ++v) {
            Row expected;
            for (const auto& entry : referenceMix(root, v))
                expected[entry.first] = static_cast<float>(entry.second);
            ::testing::AssertionResult same = layers_test::rowsNear(
                layers_test::rowOf(root.influenceWeightList, v), expected, 2e-5f);
            if (!same)
                return same << " at vertex " << v;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(FlattenerRandomTreeTest, RootRowsMatchAReferenceMixThroughRandomEdits) {
    // Forty seeds, each with a fresh manager and tree. The tree is built inside one scope so it is
    // mixed once, then checked after the build and after each of twelve edits.
    for (unsigned int seed = 1; seed <= 40; ++seed) {
        SkinLayerManager manager;
        manager.setMeshVertCount(VERTEX_COUNT);
        RandomTree tree(manager, seed);
        {
            FlushUpdates scope(manager);
            tree.build();
        }
        ASSERT_TRUE(rootMatchesReference(manager)) << "seed " << seed << " after build\n"
                                                   << tree.describe();
        for (int edit = 0; edit < 12; ++edit) {
            tree.editOnce();
            ASSERT_TRUE(rootMatchesReference(manager))
                << "seed " << seed << " after edit " << edit << "\n"
                << tree.describe();
        }
    }
}

} // namespace
