// Transfer of a whole layer tree between two managers, and of one layer's content.

#include "core/transfer/transfer.h"

#include "boundCylinder.h"
#include "layerTestUtils.h"

#include <maya/MThreadPool.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using layers_test::BoundCylinder;
using layers_test::Row;
using layers_test::rowOf;
using layers_test::rowsNear;
using layers_test::setAllRows;
using layers_test::setRow;

// Vertex count shared by both cylinders, used for every per-vertex loop and for the mask size.
constexpr unsigned int VERTICES = BoundCylinder::VERTEX_COUNT;

// Builds an influence mapping from (source influence, destination influence) pairs, added in the
// order given.
Transfer::InfluencesMapping
mappingOf(const std::vector<std::pair<unsigned int, unsigned int>>& pairs) {
    Transfer::InfluencesMapping mapping;
    for (const auto& pair : pairs)
        mapping.add(pair.first, pair.second);
    return mapping;
}

// Two managers on two copies of the same cylinder (no skin clusters: the root rows are what
// would be written).
class TransferLayers : public ::testing::Test {
protected:
    // The thread pool is started before each test and released in TearDown. Each manager is bound
    // to its own cylinder's orig mesh before any layer is added to it.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ASSERT_EQ(MS::kSuccess, MThreadPool::init().statusCode());
        source.setInputMesh(sourceMesh.orig);
        destination.setInputMesh(destinationMesh.orig);
    }
    void TearDown() override { MThreadPool::release(); }

    // Two separate cylinders, so a transfer reads from one mesh and writes to another.
    BoundCylinder sourceMesh;
    BoundCylinder destinationMesh;
    SkinLayerManager source;
    SkinLayerManager destination;
};

// The source holds a three-deep chain (outer > middle > inner) plus a sibling under the root.
// Attributes, effects, weights and a mask are set on the inner layers and must arrive on the
// matching copies.
TEST_F(TransferLayers, NestedLayersArriveWithTheirAttributesParentsFirst) {
    SkinLayer* outer = layers_test::addLayer(source, source.getRootLayer(), "outer");
    SkinLayer* middle = layers_test::addLayer(source, outer, "middle");
    SkinLayer* inner = layers_test::addLayer(source, middle, "inner");
    SkinLayer* sibling = layers_test::addLayer(source, source.getRootLayer(), "sibling");
    {
        FlushUpdates scope(source);
        middle->setOpacity(0.5f);
        inner->setEnabled(false);
        // Only direction and mirrorMask are set, so the copy should keep mirrorWeights false.
        Transfer::MirrorOptions effect;
        effect.direction = Transfer::negativeToPositive;
        effect.mirrorMask = true;
        inner->getEffects().setMirrorOptions(effect);
        // Influences 0 and 1 become 2 and 1 under the mapping below, so the expected copy row is
        // {2: 0.25, 1: 0.75}.
        setAllRows(inner->influenceWeightList, {{0, 0.25f}, {1, 0.75f}});
        setAllRows(sibling->influenceWeightList, {{1, 1.0f}});
        inner->mask.resize(VERTICES, 0.5f);
        inner->wholeLayerChanged(VertexRange::CHANGE_ALL);
        sibling->wholeLayerChanged(VertexRange::CHANGE_ALL);
    }

    std::vector<SkinLayer*> created;
    // vertexId pairs each destination vertex with the same vertex index on the source.
    ASSERT_EQ(Transfer::transferLayers(source, destination, Transfer::vertexId,
                                       mappingOf({{0, 2}, {1, 1}}), created),
              MS::kSuccess);
    // Layers come back depth first with parents before children, which lets each copy's parent be
    // compared against an earlier entry.
    ASSERT_EQ(created.size(), 4u);
    std::vector<std::string> names;
    for (const SkinLayer* layer : created)
        names.push_back(layer->getName());
    EXPECT_EQ(names, (std::vector<std::string>{"outer", "middle", "inner", "sibling"}));
    EXPECT_EQ(created[0]->getParent(), destination.getRootLayer());
    EXPECT_EQ(created[1]->getParent(), created[0]);
    EXPECT_EQ(created[2]->getParent(), created[1]);
    EXPECT_EQ(created[3]->getParent(), destination.getRootLayer());
    // Opacity and the enabled flag are copied per layer. Middle stays enabled; only inner was
    // disabled.
    EXPECT_FLOAT_EQ(created[1]->getOpacity(), 0.5f);
    EXPECT_TRUE(created[1]->isEnabled());
    EXPECT_FALSE(created[2]->isEnabled());
    const Transfer::MirrorOptions& effect = created[2]->getEffects().getMirrorOptions();
    EXPECT_EQ(effect.direction, Transfer::negativeToPositive);
    EXPECT_TRUE(effect.mirrorMask);
    EXPECT_FALSE(effect.mirrorWeights);

    // Worked for every vertex: 0.25 on source influence 0 moves to influence 2, and 0.75 on
    // influence 1 stays on 1.
    for (unsigned int v = 0; v < VERTICES; ++v) {
        ASSERT_TRUE(rowsNear(rowOf(created[2]->influenceWeightList, v), {{2, 0.25f}, {1, 0.75f}}))
            << v;
        ASSERT_FLOAT_EQ(created[2]->mask.getWeight(v), 0.5f) << v;
    }
    EXPECT_FALSE(created[3]->mask.isInitialized());
    // The destination mixed the new layers: only the sibling is enabled all the way up.
    EXPECT_TRUE(rowsNear(rowOf(destination.getRootLayer()->influenceWeightList, 0), {{1, 1.0f}}));
}

TEST_F(TransferLayers, ClosestPointFindsTheSameVerticesOnAMovedCopy) {
    SkinLayer* layer = layers_test::addLayer(source, source.getRootLayer(), "painted");
    for (unsigned int v = 0; v < VERTICES; ++v)
        setRow(layer->influenceWeightList, v, {{v % 3, 1.0f}});
    std::vector<SkinLayer*> created;
    ASSERT_EQ(Transfer::transferLayers(source, destination, Transfer::closestPoint,
                                       mappingOf({{0, 0}, {1, 1}, {2, 2}}), created),
              MS::kSuccess);
    ASSERT_EQ(created.size(), 1u);
    for (unsigned int v = 0; v < VERTICES; ++v)
        EXPECT_TRUE(rowsNear(rowOf(created[0]->influenceWeightList, v), {{v % 3, 1.0f}}, 1e-4f))
            << v;
}

TEST_F(TransferLayers, OntoTheSameManagerIsRefusedAndChangesNothing) {
    layers_test::addLayer(source, source.getRootLayer(), "only");
    const std::size_t layerCount = source.getLayers().size();
    std::vector<SkinLayer*> created;
    const MStatus status =
        Transfer::transferLayers(source, source, Transfer::vertexId, mappingOf({{0, 0}}), created);
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_NE(status.errorString().length(), 0u);
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(source.getLayers().size(), layerCount);
}

// Calls transferLayer directly on two-vertex weight data. It writes nothing without a mapping, and
// it fills rows and dual-quaternion weights once a mapping exists.
TEST_F(TransferLayers, OneLayerNeedsBothMappingAndAssociation) {
    LayerWeightData from;
    from.influenceWeightList.setNumVerts(2);
    setAllRows(from.influenceWeightList, {{0, 1.0f}});
    from.dqWeights.resize(2, 0.75f);
    VertexRange all;
    all.setToAllVerts(2);

    // Destination vertex 0 takes all of source vertex 1. Vertex 1 takes half of each source
    // vertex.
    Transfer::WeightTransferAssociation association;
    association.associations.resize(2);
    association.associations.getVertexTransferInfo(0).sources = {{1, 1.0f}};
    association.associations.getVertexTransferInfo(1).sources = {{0, 0.5f}, {1, 0.5f}};

    LayerWeightData unmapped;
    unmapped.influenceWeightList.setNumVerts(2);
    // The mapping is still empty, so neither the influence rows nor the dq list is created.
    Transfer::transferLayer(all, from, unmapped, association, nullptr);
    EXPECT_FALSE(unmapped.influenceWeightList.isInitialized());
    EXPECT_FALSE(unmapped.dqWeights.isInitialized());

    // Vertex 1: 0.5 × 1.0 from vertex 0 plus 0.5 × 1.0 from vertex 1 gives 1.0 on influence 4. Its
    // dq value is 0.5 × 0.75 + 0.5 × 0.75 = 0.75.
    association.mapping.add(0, 4);
    LayerWeightData to;
    to.influenceWeightList.setNumVerts(2);
    Transfer::transferLayer(all, from, to, association, nullptr);
    EXPECT_TRUE(rowsNear(rowOf(to.influenceWeightList, 0), {{4, 1.0f}}));
    EXPECT_TRUE(rowsNear(rowOf(to.influenceWeightList, 1), {{4, 1.0f}}));
    ASSERT_TRUE(to.dqWeights.isInitialized());
    EXPECT_FLOAT_EQ(to.dqWeights.getWeight(1), 0.75f);
    // The source has no mask, so none is created on the destination.
    EXPECT_FALSE(to.mask.isInitialized());
}

} // namespace
