// The rich selection: the active selection widened by soft selection (falloff around the
// selected vertices) and symmetry (the mirrored selection), and the commands that set them.

#include "graphTestTypes.h"

#include "graph/ComponentImpl.h"
#include "selection/SoftSelectionSettings.h"

#include <maya/MDagPath.h>
#include <maya/MFnComponent.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MGlobal.h>
#include <maya/MRichSelection.h>
#include <maya/MSelectionList.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using host_detail::SoftSelectionSettings;

double smoothstep(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// 1 - smoothstep(d / distance) inside the radius, as the falloff is defined.
float falloff(double d, double distance) {
    return d < distance ? static_cast<float>(1.0 - smoothstep(d / distance)) : 0.0F;
}

// Vertex -> weight of one selection list item (weight 1 for unweighted components).
using Weights = std::map<int, float>;

class RichSelectionTest : public graph_test::GraphTest {
protected:
    // A 4 x 4 plane of 5 x 5 vertices one unit apart, centred at the origin: vertex
    // 5j + i at x = i - 2, z = 2 - j, so vertex 12 is the centre.
    void SetUp() override {
        GraphTest::SetUp();
        // The singleton holds global settings, so it is reset here and again in TearDown; without
        // this, settings that one test turns on would carry into the next.
        SoftSelectionSettings::instance() = SoftSelectionSettings();
        // A width and height of 4 with 4 subdivisions each give 5 vertices per side, one unit
        // apart, which the index and position formulas in the comment above rely on.
        ASSERT_TRUE(run("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n p"));
        MSelectionList list;
        // The shape path is looked up once, and tests use it to edit points or to check which DAG
        // path a widened item reports.
        list.add("pShape");
        list.getDagPath(0, shapePath);
    }
    void TearDown() override {
        SoftSelectionSettings::instance() = SoftSelectionSettings();
        GraphTest::TearDown();
    }
    // Returns the MStatus unchanged, so callers can assert success with ASSERT_TRUE or expect
    // refusal with EXPECT_FALSE.
    static MStatus run(const char* command) { return MGlobal::executeCommand(command); }
    // "-r" replaces the active selection instead of adding to it. A failing ASSERT here only
    // leaves this helper, so the calling test goes on.
    static void select(const char* names) {
        ASSERT_TRUE(MGlobal::executeCommand(std::string("select -r ").append(names).c_str()));
    }
    // Fetches the current rich selection once and splits it into the plain part and the mirrored
    // part.
    static void rich(MSelectionList& main, MSelectionList& symmetry) {
        MRichSelection selection;
        ASSERT_TRUE(MGlobal::getRichSelection(selection));
        selection.getSelection(main);
        selection.getSymmetry(symmetry);
    }
    // Joins the selection strings with single spaces and no leading space, so whole lists can be
    // compared as one string.
    static std::string strings(const MSelectionList& list) {
        MStringArray texts;
        list.getSelectionStrings(texts);
        std::string joined;
        for (const MString& text : texts)
            joined += (joined.empty() ? "" : " ") + text.str();
        return joined;
    }
    // The one mesh component of item `index`, with its kind checked.
    static Weights weightsOf(const MSelectionList& list, unsigned int index,
                             MFn::Type kind = MFn::kMeshVertComponent) {
        MDagPath path;
        MObject component;
        EXPECT_TRUE(list.getDagPath(index, path, component));
        MFnSingleIndexedComponent fn(component);
        EXPECT_EQ(fn.componentType(), kind);
        Weights weights;
        // Every element of the single indexed component maps to its influence; a repeated element
        // index would keep only the last influence.
        for (int i = 0; i < fn.elementCount(); ++i)
            weights[fn.element(i)] = fn.weight(i).influence();
        return weights;
    }
    static bool hasWeights(const MSelectionList& list, unsigned int index) {
        MDagPath path;
        MObject component;
        list.getDagPath(index, path, component);
        return MFnComponent(component).hasWeights();
    }
    // The size check comes first, so an extra vertex in actual fails even though the loop only
    // visits expected vertices. Weights are matched within 1e-6.
    static void expectWeights(const Weights& actual, const Weights& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto& [vertex, weight] : expected) {
            ASSERT_EQ(actual.count(vertex), 1u) << "vertex " << vertex;
            EXPECT_NEAR(actual.at(vertex), weight, 1e-6) << "vertex " << vertex;
        }
    }

    MDagPath shapePath;
};

TEST_F(RichSelectionTest, WithoutSoftSelectionTheActiveSelectionIsTheMainPart) {
    select("p p.vtx[3] p.vtx[40] p.f[2] p.e[5] pShape.outMesh");
    MSelectionList main, symmetry;
    rich(main, symmetry);
    // Elements the mesh lacks (vertex 40) are dropped; kinds and order stay.
    EXPECT_EQ(strings(main), "p p.vtx[3] p.f[2] p.e[5] pShape.outMesh");
    // Item 1 is p.vtx[3]. Without soft selection it carries no weights.
    EXPECT_FALSE(hasWeights(main, 1));
    EXPECT_EQ(symmetry.length(), 0u);

    MRichSelection none;
    // The second argument is false here, and the call returns kNotFound. The output left untouched
    // must still read as an empty selection.
    EXPECT_EQ(MGlobal::getRichSelection(none, false), MS::kNotFound);
    MSelectionList empty;
    none.getSelection(empty);
    EXPECT_EQ(empty.length(), 0u);
}

TEST_F(RichSelectionTest, SoftSelectionWeightsVerticesByDistanceToTheNearestSelectedOne) {
    SoftSelectionSettings::instance().enabled = true;
    SoftSelectionSettings::instance().distance = 1.5;
    select("p.vtx[12]");
    MSelectionList main, symmetry;
    rich(main, symmetry);
    ASSERT_EQ(main.length(), 1u);
    ASSERT_TRUE(hasWeights(main, 0));
    // Worked numbers for distance 1.5: side is 1 - smoothstep(0.667), which is 1 - 0.741 = 0.259.
    // Diagonal is 1 - smoothstep(0.943), which is about 1 - 0.991 = 0.009.
    const float side = falloff(1.0, 1.5);
    const float diagonal = falloff(std::sqrt(2.0), 1.5);
    // Vertices 2 units away (10, 14, 2, 22) lie outside the radius.
    expectWeights(weightsOf(main, 0), {{12, 1.0F},
                                       {7, side},
                                       {11, side},
                                       {13, side},
                                       {17, side},
                                       {6, diagonal},
                                       {8, diagonal},
                                       {16, diagonal},
                                       {18, diagonal}});
    // Symmetry is off after the reset in SetUp, so no mirrored item appears.
    EXPECT_EQ(symmetry.length(), 0u);
}

TEST_F(RichSelectionTest, TheNearestSelectedVertexDecides) {
    SoftSelectionSettings::instance().enabled = true;
    SoftSelectionSettings::instance().distance = 2.5;
    select("p.vtx[0] p.vtx[4]");
    MSelectionList main, symmetry;
    rich(main, symmetry);
    // Both selected vertices come back as a single weighted item at index 0.
    const Weights weights = weightsOf(main, 0);
    // Vertex 2 is 2 from both, vertex 1 is 1 from vertex 0, vertex 3 is 1 from vertex 4.
    EXPECT_NEAR(weights.at(2), falloff(2.0, 2.5), 1e-6);
    EXPECT_NEAR(weights.at(1), falloff(1.0, 2.5), 1e-6);
    EXPECT_NEAR(weights.at(3), falloff(1.0, 2.5), 1e-6);
    EXPECT_NEAR(weights.at(5), falloff(1.0, 2.5), 1e-6);
    EXPECT_EQ(weights.count(12), 0u); // sqrt(8) away from both
}

TEST_F(RichSelectionTest, SoftSelectionJoinsAMeshsFacesEdgesAndVerticesIntoOneWeightedItem) {
    SoftSelectionSettings::instance().enabled = true;
    SoftSelectionSettings::instance().distance = 0.5;
    // Face 0 has corners 0, 1, 5 and 6; edges are numbered walking the faces, so edge 0 joins
    // two of them; vertex 24 is the far corner.
    select("p p.f[0] p.e[0] p.vtx[24] p.vtx[99]");
    MSelectionList main, symmetry;
    rich(main, symmetry);
    // Two items remain: the object p and one vertex item. The face and edge are turned into their
    // vertices, and vertex 99, which the mesh lacks, is dropped.
    ASSERT_EQ(main.length(), 2u);
    EXPECT_EQ(strings(main), "p p.vtx[0:1] p.vtx[5:6] p.vtx[24]");
    // The radius reaches no other vertex.
    expectWeights(weightsOf(main, 1), {{0, 1.0F}, {1, 1.0F}, {5, 1.0F}, {6, 1.0F}, {24, 1.0F}});
}

TEST_F(RichSelectionTest, ComponentsGivenOnTheTransformAreWidenedOnItsMesh) {
    SoftSelectionSettings::instance().enabled = true;
    SoftSelectionSettings::instance().distance = 0.5;
    MDagPath transformPath = shapePath;
    // Popping the shape leaves its parent transform, so the vertex component is attached to the
    // transform rather than to the mesh.
    transformPath.pop();
    MFnSingleIndexedComponent fn;
    MObject vertices = fn.create(MFn::kMeshVertComponent);
    fn.addElement(3);
    MSelectionList list;
    ASSERT_TRUE(list.add(transformPath, vertices));
    ASSERT_TRUE(MGlobal::setActiveSelectionList(list));
    MSelectionList main, symmetry;
    rich(main, symmetry);
    ASSERT_EQ(main.length(), 1u);
    MDagPath path;
    MObject component;
    main.getDagPath(0, path, component);
    // The widened item is reported on the mesh shape, not on the transform it was given on.
    EXPECT_EQ(path, shapePath);
    expectWeights(weightsOf(main, 0), {{3, 1.0F}});
}

// One symmetry case. axis names the test, axisIndex is stored in the settings (0, 1 and 2 for x, y
// and z in the cases below), selected is the selection string, and mirrored holds the expected
// vertices of the symmetry item.
struct MirrorCase {
    const char* axis;
    int axisIndex;
    const char* selected;
    Weights mirrored;
};

class RichSelectionMirrorTest : public RichSelectionTest,
                                public ::testing::WithParamInterface<MirrorCase> {};

TEST_P(RichSelectionMirrorTest, SymmetryAddsTheMirroredVertices) {
    // Symmetry is on while soft selection stays off, so the mirrored item carries no weights and
    // weightsOf reads 1 for each vertex.
    SoftSelectionSettings::instance().symmetry = true;
    SoftSelectionSettings::instance().axis = GetParam().axisIndex;
    select(GetParam().selected);
    MSelectionList main, symmetry;
    rich(main, symmetry);
    // The main part must come back exactly as it was selected; symmetry adds only a separate item.
    EXPECT_EQ(strings(main), std::string(GetParam().selected));
    ASSERT_EQ(symmetry.length(), 1u);
    EXPECT_FALSE(hasWeights(symmetry, 0));
    expectWeights(weightsOf(symmetry, 0), GetParam().mirrored);
}

// Vertex 0 is at x = -2, z = 2. Across x it maps to vertex 4 at x = 2, and across z to vertex 20
// at z = -2. Face 0's corners 0, 1, 5 and 6 map across x to 4, 3, 9 and 8. Vertex 2 at x = 0 maps
// to itself.
INSTANTIATE_TEST_SUITE_P(
    Axes, RichSelectionMirrorTest,
    ::testing::Values(MirrorCase{"x", 0, "p.vtx[0]", {{4, 1.0F}}},
                      MirrorCase{"z", 2, "p.vtx[0]", {{20, 1.0F}}},
                      // The plane lies in y = 0: every vertex is its own mirror.
                      MirrorCase{"y", 1, "p.vtx[0]", {{0, 1.0F}}},
                      MirrorCase{
                          "xOfAFace", 0, "p.f[0]", {{3, 1.0F}, {4, 1.0F}, {8, 1.0F}, {9, 1.0F}}},
                      MirrorCase{"xOfTheCentreLine", 0, "p.vtx[2]", {{2, 1.0F}}}),
    [](const ::testing::TestParamInfo<MirrorCase>& info) { return info.param.axis; });

// Vertex 11 is at x = -1, z = 0, and its mirror is vertex 13 at x = 1. With soft selection on, the
// weights around the mirror must copy the weights around the original vertex.
TEST_F(RichSelectionTest, SymmetryWithSoftSelectionWeighsAroundTheMirroredVertices) {
    SoftSelectionSettings::instance().enabled = true;
    SoftSelectionSettings::instance().distance = 1.5;
    SoftSelectionSettings::instance().symmetry = true;
    select("p.vtx[11]");
    MSelectionList main, symmetry;
    rich(main, symmetry);
    const Weights own = weightsOf(main, 0);
    const Weights mirrored = weightsOf(symmetry, 0);
    EXPECT_EQ(own.size(), mirrored.size());
    // Vertex 5j + i mirrors vertex 5j + 4 - i across x = 0.
    for (const auto& [vertex, weight] : own) {
        // vertex - vertex % 5 gives 5j, and 4 - vertex % 5 gives the mirrored column. For example,
        // 11 becomes 11 - 1 + 4 - 1 = 13.
        const int mirror = vertex - vertex % 5 + 4 - vertex % 5;
        ASSERT_EQ(mirrored.count(mirror), 1u) << vertex;
        EXPECT_FLOAT_EQ(mirrored.at(mirror), weight);
    }
    // The mirror of the selected vertex itself gets the full weight.
    EXPECT_FLOAT_EQ(mirrored.at(13), 1.0F);
}

TEST_F(RichSelectionTest, VerticesWithoutACounterpartHaveNoMirror) {
    SoftSelectionSettings::instance().symmetry = true;
    MFnMesh mesh(shapePath);
    // Moving vertex 4 from x = 2 to x = 2.5 leaves no vertex at (2, 0, 2), the mirror of vertex 0.
    ASSERT_TRUE(mesh.setPoint(4, MPoint(2.5, 0.0, 2.0)));
    // Vertex 0 at x = -2 would mirror onto x = 2, where nothing is left; vertex 1 still has
    // vertex 3.
    select("p.vtx[0:1]");
    MSelectionList main, symmetry;
    rich(main, symmetry);
    expectWeights(weightsOf(symmetry, 0), {{3, 1.0F}});

    select("p.vtx[0]");
    rich(main, symmetry);
    // With only vertex 0 selected, no vertex has a mirror, and the symmetry list is empty instead
    // of holding an empty item.
    EXPECT_EQ(symmetry.length(), 0u);
}

TEST_F(RichSelectionTest, SoftSelectionFollowsTheDisplayedPositions) {
    SoftSelectionSettings::instance().enabled = true;
    SoftSelectionSettings::instance().distance = 1.5;
    MFnMesh mesh(shapePath);
    // Vertex 13 moved next to the selected vertex 12.
    ASSERT_TRUE(mesh.setPoint(13, MPoint(0.5, 0.0, 0.0)));
    select("p.vtx[12]");
    MSelectionList main, symmetry;
    rich(main, symmetry);
    EXPECT_NEAR(weightsOf(main, 0).at(13), falloff(0.5, 1.5), 1e-6);
}

// The commands that drive the settings.

TEST_F(RichSelectionTest, SoftSelectSetsAndQueriesTheSettings) {
    // Starts at -1 so that the expected 0 can only come from the query itself.
    int enabled = -1;
    double distance = 0.0;
    // The short flag -sse and the long flag -softSelectEnabled are both accepted; the query result
    // is read back into an int.
    ASSERT_TRUE(MGlobal::executeCommand("softSelect -q -sse", enabled));
    EXPECT_EQ(enabled, 0);
    ASSERT_TRUE(run("softSelect -sse on -ssd 2.5"));
    ASSERT_TRUE(MGlobal::executeCommand("softSelect -q -softSelectEnabled", enabled));
    ASSERT_TRUE(MGlobal::executeCommand("softSelect -q -softSelectDistance", distance));
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(distance, 2.5);
    // Turning the setting off leaves the stored distance at 2.5.
    ASSERT_TRUE(run("softSelect -softSelectEnabled off"));
    EXPECT_FALSE(SoftSelectionSettings::instance().enabled);
    EXPECT_EQ(SoftSelectionSettings::instance().distance, 2.5);
}

TEST_F(RichSelectionTest, SymmetricModellingSetsAndQueriesTheSettings) {
    MString axis;
    // -s and -ax are the short forms of -symmetry and -axis. The axis is queried back as a letter
    // and stored as an index, so y becomes 1.
    ASSERT_TRUE(run("symmetricModelling -s on -ax z"));
    int symmetry = 0;
    ASSERT_TRUE(MGlobal::executeCommand("symmetricModelling -q -symmetry", symmetry));
    ASSERT_TRUE(MGlobal::executeCommand("symmetricModelling -q -axis", axis));
    EXPECT_EQ(symmetry, 1);
    EXPECT_EQ(axis, MString("z"));
    ASSERT_TRUE(run("symmetricModelling -axis y"));
    EXPECT_EQ(SoftSelectionSettings::instance().axis, 1);
}

TEST_F(RichSelectionTest, BadSettingsAreRefusedAndChangeNothing) {
    // Sets a known baseline with two commands joined by a semicolon in one call.
    ASSERT_TRUE(run("softSelect -sse off -ssd 2; symmetricModelling -s off -ax x"));
    // Each command must fail as a whole. The first one pairs a valid -sse on with a distance of 0,
    // and enabled still being false afterwards shows that no part of a refused command is applied.
    // The list also covers negative and NaN distances, a non-boolean value, missing values, a
    // stray argument, and queries with no flag or two flags.
    for (const char* command :
         {"softSelect -sse on -ssd 0", "softSelect -sse on -ssd -1", "softSelect -ssd nan",
          "softSelect -sse maybe", "softSelect -ssd", "softSelect p", "softSelect -q",
          "softSelect -q -sse -ssd", "symmetricModelling -s on -ax w",
          "symmetricModelling -s on -ax", "symmetricModelling -q", "symmetricModelling p"})
        EXPECT_FALSE(run(command)) << command;
    EXPECT_FALSE(SoftSelectionSettings::instance().enabled);
    EXPECT_EQ(SoftSelectionSettings::instance().distance, 2.0);
    EXPECT_FALSE(SoftSelectionSettings::instance().symmetry);
    EXPECT_EQ(SoftSelectionSettings::instance().axis, 0);
}

} // namespace
