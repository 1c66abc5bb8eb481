// Per-vertex weights of the host's selection for one mesh: whole mesh when nothing of it is
// selected, vertices, edges and faces, soft selection falloff and the symmetric side.

#include "core/SelectionWeight.h"

#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// The soft selection falloff in double, cast to float so results can be compared exactly: 1 - (3t²
// - 2t³) with t = d / distance, and 0 at or beyond distance. For d = 1 and distance = 1.5, t = 2/3
// gives 1 - 20/27 = 7/27, about 0.259.
float falloff(double d, double distance) {
    const double t = d / distance;
    return d < distance ? static_cast<float>(1.0 - t * t * (3.0 - 2.0 * t)) : 0.0F;
}

void run(const std::string& command) {
    // An ASSERT in a void helper returns only from run; the calling test goes on.
    ASSERT_TRUE(MGlobal::executeCommand(command.c_str())) << command;
}

// Two 4 x 4 planes of 5 x 5 vertices one unit apart, centred at the origin: vertex 5j + i at
// x = i - 2, z = 2 - j. Settings are the host's defaults before and after each test.
class SelectionWeightTest : public ::testing::Test {
protected:
    void SetUp() override {
        // EXPECT_DEATH at the end needs the threadsafe style in a host with running threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Resetting first gives each test an empty scene and default settings, whatever ran
        // before.
        reset();
        run("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n p");
        run("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n other");
        MSelectionList list;
        list.add("pShape");
        // init receives the first plane's shape node; the second plane exists only to be selected
        // without touching it.
        list.getDependNode(0, mesh);
    }
    void TearDown() override { reset(); }
    // A new scene removes both planes; soft selection and symmetry go back to off with their
    // default distance and axis.
    static void reset() {
        run("file -new -force");
        run("softSelect -sse off -ssd 1");
        run("symmetricModelling -s off -ax x");
    }
    // Vertex -> weight for every vertex of the plane with a weight above 0.
    static std::map<int, float> nonZero(const SelectionWeight& weights) {
        std::map<int, float> result;
        // 25 is the 5 x 5 vertices of one plane.
        for (unsigned int v = 0; v < 25; ++v) {
            if (weights.vertWeight(v) != 0.0F)
                result[static_cast<int>(v)] = weights.vertWeight(v);
        }
        return result;
    }
    std::map<int, float> weightsOfSelection(const std::string& names) {
        run("select -r " + names);
        SelectionWeight weights;
        weights.init(mesh);
        // Every selection passed here includes components of p, so allVerts must be false.
        EXPECT_FALSE(weights.allVerts()) << names;
        return nonZero(weights);
    }

    MObject mesh;
};

TEST_F(SelectionWeightTest, NothingOfTheMeshSelectedMeansTheWholeMesh) {
    // An empty selection, the whole plane by transform or shape, and components of the other plane
    // all count as none of p's components selected.
    for (const char* selection : {"", "p", "pShape", "other.vtx[0:3]", "other.f[1]"}) {
        run(std::string("select -cl; select -r ") + selection);
        SelectionWeight weights;
        weights.init(mesh);
        EXPECT_TRUE(weights.allVerts()) << selection;
        EXPECT_EQ(weights.vertWeight(0), 1.0F);
        EXPECT_EQ(weights.vertWeight(24), 1.0F);
        // When every vertex weighs one, getWeights leaves the array empty; it starts with three
        // entries to show they are cleared.
        MDoubleArray values(3, 0.5);
        weights.getWeights(values);
        EXPECT_EQ(values.length(), 0u);
    }
}

struct SelectionCase {
    const char* name;
    const char* selection;
    std::map<int, float> weights;
};

class SelectionWeightCases : public SelectionWeightTest,
                             public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionWeightCases, SelectedVerticesWeighOneAndTheRestZero) {
    EXPECT_EQ(weightsOfSelection(GetParam().selection), GetParam().weights);
}

INSTANTIATE_TEST_SUITE_P(
    WithoutSoftSelection, SelectionWeightCases,
    ::testing::Values(SelectionCase{"oneVertex", "p.vtx[7]", {{7, 1.0F}}},
                      // A face weighs the vertices the host reports as connected to it: its
                      // corners.
                      SelectionCase{
                          "face", "p.f[5]", {{6, 1.0F}, {7, 1.0F}, {11, 1.0F}, {12, 1.0F}}},
                      SelectionCase{"edge", "p.e[0]", {{0, 1.0F}, {1, 1.0F}}},
                      SelectionCase{"mixed",
                                    "p.vtx[24] p.f[0] other.vtx[3]",
                                    {{0, 1.0F}, {1, 1.0F}, {5, 1.0F}, {6, 1.0F}, {24, 1.0F}}}),
    [](const ::testing::TestParamInfo<SelectionCase>& info) { return info.param.name; });

TEST_F(SelectionWeightTest, SoftSelectionGivesTheFalloffAroundTheSelection) {
    // A distance of 1.5 reaches neighbours 1 away and diagonals about 1.414 away, but not vertices
    // 2 away.
    run("softSelect -sse on -ssd 1.5");
    // Vertex 0 sits in a corner: 1 and 5 are 1 away, 6 is √2 away, every other vertex is 2 or
    // more.
    const std::map<int, float> weights = weightsOfSelection("p.vtx[0]");
    EXPECT_EQ(weights, (std::map<int, float>{
                           {0, 1.0F},
                           {1, falloff(1.0, 1.5)},
                           {5, falloff(1.0, 1.5)},
                           {6, falloff(std::sqrt(2.0), 1.5)},
                       }));
    SelectionWeight all;
    run("select -r p.vtx[0]");
    all.init(mesh);
    MDoubleArray values;
    // Unlike the whole-mesh case, getWeights fills one double per vertex once a selection exists.
    all.getWeights(values);
    ASSERT_EQ(values.length(), 25u);
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], static_cast<double>(falloff(1.0, 1.5)));
    EXPECT_EQ(values[24], 0.0);
}

TEST_F(SelectionWeightTest, VerticesSharedBySelectedFacesWeighOneNotMore) {
    run("softSelect -sse on -ssd 1.5");
    // Vertex 6 is a corner of both faces and 1 away from the selected corners of each.
    const std::map<int, float> weights = weightsOfSelection("p.f[0] p.f[5]");
    EXPECT_EQ(weights.at(6), 1.0F);
    EXPECT_EQ(weights.at(2), falloff(1.0, 1.5));
}

TEST_F(SelectionWeightTest, TheSymmetricSideIsAddedByMaximumNotSum) {
    run("softSelect -sse on -ssd 1.5");
    // Symmetry across x mirrors x = -1 onto x = 1 in the same row.
    run("symmetricModelling -s on -ax x");
    // Vertex 11 (x = -1) mirrors onto vertex 13 (x = 1); the centre vertex 12 is 1 away from
    // both and keeps one falloff, not two.
    const std::map<int, float> weights = weightsOfSelection("p.vtx[11]");
    EXPECT_EQ(weights.at(11), 1.0F);
    EXPECT_EQ(weights.at(13), 1.0F);
    EXPECT_EQ(weights.at(12), falloff(1.0, 1.5));
    EXPECT_EQ(weights.at(10), falloff(1.0, 1.5));
    EXPECT_EQ(weights.at(14), falloff(1.0, 1.5));
}

TEST_F(SelectionWeightTest, EveryInitDrawsANewSelectionId) {
    SelectionWeight weights;
    // selectionId is 0 until the first init.
    EXPECT_EQ(weights.selectionId, 0);
    run("select -r p.vtx[3]");
    weights.init(mesh);
    const int first = weights.selectionId;
    weights.init(mesh);
    // The id changes even though the selection and weights did not.
    EXPECT_NE(weights.selectionId, first);
    EXPECT_EQ(nonZero(weights), (std::map<int, float>{{3, 1.0F}}));
}

TEST_F(SelectionWeightTest, ComponentWeightsComeFromTheComponentsOwnSoftWeights) {
    MSelectionList list;
    ASSERT_TRUE(list.add("p.vtx[4]"));
    MDagPath path;
    MObject component;
    list.getDagPath(0, path, component);
    MFnSingleIndexedComponent fn(component);
    // A single element with no weight set counts as 1.
    EXPECT_EQ(SelectionWeight::getComponentWeight(fn, 0), 1.0F);
    fn.addElement(9);
    // Index 1 is the element's position in the component, here vertex 9, not a vertex id.
    ASSERT_TRUE(fn.setWeight(1, MWeight(0.25F, 0.0F)));
    EXPECT_EQ(SelectionWeight::getComponentWeight(fn, 0), 1.0F);
    EXPECT_EQ(SelectionWeight::getComponentWeight(fn, 1), 0.25F);

    MSelectionList weighted;
    weighted.add(path, component);
    SimpleBuffer<float> weights;
    // The buffer is sized to the mesh's 25 vertices; vertices missing from the selection stay 0.
    SelectionWeight::addWeightFromSelectionList(weights, mesh, weighted);
    ASSERT_EQ(weights.size, 25u);
    EXPECT_EQ(*weights.get(4), 1.0F);
    EXPECT_EQ(*weights.get(9), 0.25F);
    EXPECT_EQ(*weights.get(0), 0.0F);
    // A later, lower contribution leaves the higher weight.
    MSelectionList lower;
    // The first element drops to 0.5; vertex 4 keeps 1 because contributions combine by maximum.
    ASSERT_TRUE(fn.setWeight(0, MWeight(0.5F, 0.0F)));
    lower.add(path, component);
    SelectionWeight::addWeightFromSelectionList(weights, mesh, lower);
    EXPECT_EQ(*weights.get(4), 1.0F);
}

#ifdef VRDL2_ASSERTIONS
TEST_F(SelectionWeightTest, AVertexPastTheMeshIsAProgrammingError) {
    run("select -r p.vtx[3]");
    SelectionWeight weights;
    weights.init(mesh);
    // vertWeight checks its index when assertions are built in, and index 25 is one past the last
    // vertex.
    EXPECT_DEATH(weights.vertWeight(25), "offset < size");
}
#endif

} // namespace
