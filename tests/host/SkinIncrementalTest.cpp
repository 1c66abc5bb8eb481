// A skin cluster whose weights change row by row keeps its output up to date by deforming only
// those vertices again: after every edit, through every path that writes weights, the output
// (read directly and through the shape it drives) must be the deformation from scratch to the
// bit. Values that were handed out earlier (a held copy, a disconnected destination) must not
// change behind their holders' backs.

#include "commands/CommandEngine.h"
#include "commands/UndoQueue.h"
#include "graph/Display.h"
#include "graph/Node.h"
#include "graph/ObjectImpl.h"
#include "graph/Scene.h"
#include "mesh/MeshDataImpl.h"
#include "nodes/GeometryFilterNode.h"
#include "nodes/MeshNode.h"
#include "nodes/RowChangeLog.h"
#include "nodes/SkinClusterNode.h"

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFnSkinCluster.h>
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace host_detail;

namespace {

// RowChangeLog: what readers at different times are told.
TEST(RowChangeLog, ReadersGetTheRowsNotedSinceTheirTime) {
    // The second argument to note is the same in every call here and is not what these checks look
    // at; what matters is the order of the rows and the times read in between.
    RowChangeLog log;
    const std::uint64_t start = log.now();
    log.note(4, 100);
    log.note(4, 100); // the same row again at once is one entry
    log.note(7, 100);
    const std::uint64_t middle = log.now();
    log.note(4, 100);

    struct Case {
        std::uint64_t serial;
        std::vector<unsigned int> rows;
    };
    // A reader from start sees 4, 7, 4: the two adjacent 4s collapsed into one entry, but the 4
    // after middle is a separate entry because 7 came between. A reader from middle sees only that
    // last 4. A reader from the present gets true with no rows, which means nothing changed rather
    // than that it cannot tell.
    const Case cases[] = {{start, {4, 7, 4}}, {middle, {4}}, {log.now(), {}}};
    for (const Case& c : cases) {
        RowChangeLog::Rows rows;
        ASSERT_TRUE(log.since(c.serial, rows));
        EXPECT_EQ(std::vector<unsigned int>(rows.data, rows.data + rows.size), c.rows);
    }
    RowChangeLog::Rows rows;
    EXPECT_FALSE(log.since(log.now() + 1, rows)) << "a time that has not come";

    // The row noted last, noted again after a reader took its time, is new to that reader.
    const std::uint64_t reader = log.readerTime();
    log.note(4, 100);
    ASSERT_TRUE(log.since(reader, rows));
    // Only the 4 noted after readerTime is reported, not the earlier ones.
    EXPECT_EQ(rows.size, 1u);

    // Forgetting before middle makes any earlier time unanswerable, so since returns false. From
    // middle the reader now gets two rows: the 4 noted before readerTime and the 4 noted after it.
    log.forgetBefore(middle);
    EXPECT_FALSE(log.since(start, rows)) << "forgotten";
    ASSERT_TRUE(log.since(middle, rows));
    EXPECT_EQ(rows.size, 2u);
}

// noteEverything acts as a barrier: a reader from before it gets false and has to treat every row
// as changed. A reader from after it still gets the exact rows noted later, here only row 2.
TEST(RowChangeLog, EverythingChangedLeavesEarlierReadersWithoutRows) {
    RowChangeLog log;
    log.note(1, 10);
    const std::uint64_t before = log.now();
    log.noteEverything();
    const std::uint64_t after = log.now();
    log.note(2, 10);
    RowChangeLog::Rows rows;
    EXPECT_FALSE(log.since(before, rows));
    ASSERT_TRUE(log.since(after, rows));
    EXPECT_EQ(rows.size, 1u);

    // Past what it keeps, the record turns into "everything changed".
    RowChangeLog big;
    const std::uint64_t start = big.now();
    // Rows 0 to kMinKept inclusive are kMinKept + 1 distinct rows, one more than the log keeps, so
    // the reader from start is told that everything changed.
    for (unsigned int row = 0; row <= RowChangeLog::kMinKept; ++row)
        big.note(row, 10);
    EXPECT_FALSE(big.since(start, rows));
}

// The process id in the name keeps test processes that run at the same time from saving over each
// other's scene file.
std::string tempScene(const char* name) {
    return (std::filesystem::temp_directory_path() /
            ("skinIncremental_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// A 9 x 9 vertex plane bound to three joints, posed away from the bind pose, through the
// shell's own commands (so that undo, redo and files work as in a session).
class SkinIncrementalTest : public ::testing::Test {
protected:
    // Flushing the undo queue before clearing the scene keeps undo entries left by an earlier test
    // from acting on this scene. The display sink is swapped for one that drops all output, and
    // the old sink is kept for TearDown.
    void SetUp() override {
        host_commands::UndoQueue::instance().flush();
        Scene::instance().clear();
        previousSink = setDisplaySink([](DisplayKind, const std::string&) {});
        // With 8 subdivisions each way the plane has (8 + 1) * (8 + 1) = 81 vertices, the count
        // vertexCount returns.
        run("polyPlane -w 4 -h 4 -sx 8 -sy 8 -n grid;");
        run("select -cl; joint -p -2 0 0 -n j0; joint -p 0 0 0 -n j1; joint -p 2 0 0 -n j2;");
        run("skinCluster -tsb -mi 3 -n skin j0 j1 j2 grid;");
        // The pose must differ from the bind pose. Otherwise the skinned points equal the rest
        // points, and a stale output could still match the deformation from scratch.
        run("setAttr j1.rotateY 25; setAttr j2.translateZ 0.5;");
        // This checks the baseline, so any mismatch in a test comes from that test's edits and not
        // from the bind.
        expectMatchesScratch("after the bind");
    }
    void TearDown() override {
        host_commands::UndoQueue::instance().flush();
        Scene::instance().clear();
        setDisplaySink(previousSink);
    }

    // The ASSERT inside this helper only returns from the helper, and the calling test goes on
    // running. That is why the random test checks HasFailure after each step.
    static void run(const std::string& script) {
        host_commands::RunOptions options;
        options.display = false;
        const MStatus status = host_commands::runScript(script, options);
        ASSERT_TRUE(status) << script << ": " << status.errorString();
    }

    // The status is ignored, for commands that are expected to fail in some states.
    static void tryRun(const std::string& script) {
        host_commands::RunOptions options;
        options.display = false;
        host_commands::runScript(script, options);
    }

    // If the name is missing, a nonfatal failure is recorded and a null MObject is returned, so
    // callers get a null handle instead of a crash.
    static MObject node(const char* name) {
        Node* found = Scene::instance().find(name);
        EXPECT_NE(found, nullptr) << name;
        return found != nullptr ? found->handle() : MObject();
    }
    // Unlike node, this does not check the result, so the node named skin must exist whenever it
    // is called.
    static Node& skinNode() { return *Scene::instance().find("skin"); }
    static MPlug outputPlug() {
        return MPlug(node("skin"), GeometryFilterAttributes::outputGeometry)
            .elementByLogicalIndex(0);
    }
    static unsigned int vertexCount() { return 81; }

    static MDagPath shapePath() {
        MSelectionList list;
        list.add("gridShape");
        MDagPath path;
        list.getDagPath(0, path);
        return path;
    }
    static MPlug plugNamed(const std::string& name) {
        MSelectionList list;
        list.add(name.c_str());
        MPlug plug;
        list.getPlug(0, plug);
        return plug;
    }
    // Indices are added exactly as given, including any repeats that someVertices produces.
    static MObject component(const std::vector<int>& vertices) {
        MFnSingleIndexedComponent fn;
        const MObject made = fn.create(MFn::kMeshVertComponent);
        for (int v : vertices)
            fn.addElement(v);
        return made;
    }

    // The output read from the skin cluster and through the shape it drives, against the
    // deformation from scratch, bit for bit (and its single precision copy).
    static void expectMatchesScratch(const std::string& step) {
        const std::vector<double> scratch = skinDeformationFromScratch(skinNode());
        ASSERT_EQ(scratch.size(), 3u * vertexCount()) << step;
        const MObject output = outputPlug().asMObject();
        const MeshDataImpl* data = meshDataOf(output);
        ASSERT_NE(data, nullptr) << step;
        const std::vector<double>& points = data->read().points();
        ASSERT_EQ(points.size(), scratch.size()) << step;
        // memcmp asks for the same bits, which is stricter than comparing the doubles with ==: it
        // tells -0.0 from 0.0, which == treats as equal.
        EXPECT_EQ(std::memcmp(points.data(), scratch.data(), scratch.size() * sizeof(double)), 0)
            << step << " (" << lastEvaluationName() << ")";

        // The shape is read through its own function set, so this also checks the value that
        // travelled over the connection into the shape. Its single precision points must equal
        // each scratch coordinate cast to float.
        MFnMesh shown(node("gridShape"));
        const float* raw = shown.getRawPoints();
        ASSERT_NE(raw, nullptr) << step;
        for (std::size_t i = 0; i < scratch.size(); ++i) {
            if (raw[i] != static_cast<float>(scratch[i])) {
                ADD_FAILURE() << step << ": shown coordinate " << i << " is " << raw[i] << ", not "
                              << static_cast<float>(scratch[i]);
                // Only the first differing coordinate is reported, so one bad buffer does not
                // produce 243 failures.
                break;
            }
        }
    }

    static const char* lastEvaluationName() {
        switch (lastSkinEvaluation(skinNode())) {
        case SkinEvaluation::kNone:
            return "none";
        case SkinEvaluation::kFull:
            return "full";
        case SkinEvaluation::kRows:
            return "rows";
        case SkinEvaluation::kCopy:
            return "copy";
        case SkinEvaluation::kUnchanged:
            return "unchanged";
        }
        // Any value not listed above comes back as "?".
        return "?";
    }

    // Three weights are drawn per vertex whatever the current influence count, so the random
    // sequence stays the same after an influence is removed. For example, 5 vertices draw 15
    // values, and if only 2 influences remain, both arrays are cut to 2 indices and 10 values.
    static void setRows(const std::vector<int>& vertices, std::mt19937& random) {
        std::uniform_real_distribution<double> weight(0.0, 1.0);
        MIntArray influences;
        for (int i = 0; i < 3; ++i)
            influences.append(i);
        MDoubleArray values;
        for (std::size_t k = 0; k < vertices.size() * 3; ++k)
            values.append(weight(random));
        MFnSkinCluster fn(node("skin"));
        MDagPathArray joints;
        const unsigned int count = fn.influenceObjects(joints);
        influences.setLength(count);
        values.setLength(static_cast<unsigned int>(vertices.size()) * count);
        const MStatus status =
            fn.setWeights(shapePath(), component(vertices), influences, values, false);
        ASSERT_TRUE(status) << status.errorString();
    }

    // Draws are uniform over 0 to 80 and may repeat, so count is an upper bound on the number of
    // distinct rows.
    static std::vector<int> someVertices(std::size_t count, std::mt19937& random) {
        std::uniform_int_distribution<int> vertex(0, static_cast<int>(vertexCount()) - 1);
        std::vector<int> out;
        for (std::size_t k = 0; k < count; ++k)
            out.push_back(vertex(random));
        return out;
    }

    static std::string weightName(int vertex, int influence) {
        return "skin.weightList[" + std::to_string(vertex) + "].weights[" +
               std::to_string(influence) + "]";
    }

    DisplaySink previousSink;
};

TEST_F(SkinIncrementalTest, RandomEditsThroughEveryPathMatchTheDeformationFromScratch) {
    std::mt19937 random(20261218);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> influence(0, 2);
    std::vector<std::unique_ptr<MDGModifier>> modifiers;
    const std::string saved = tempScene("random.ma");
    // This counts evaluations that took the row by row path or the copy path, as opposed to a full
    // deformation.
    int rowUpdates = 0;

    using Step = std::function<std::string()>;
    const std::vector<Step> steps = {
        [&] {
            setRows(someVertices(1, random), random);
            return std::string("one row through setWeights");
        },
        [&] {
            setRows(someVertices(5, random), random);
            return std::string("a few rows through setWeights");
        },
        [&] {
            setRows(someVertices(40, random), random);
            return std::string("many rows through setWeights");
        },
        [&] {
            const int v = someVertices(1, random)[0];
            EXPECT_TRUE(plugNamed(weightName(v, influence(random))).setDouble(unit(random)));
            return std::string("a weight plug");
        },
        [&] {
            const int v = someVertices(1, random)[0];
            run("setAttr " + weightName(v, influence(random)) + " " + std::to_string(unit(random)) +
                ";");
            return std::string("setAttr of a weight");
        },
        [&] {
            auto modifier = std::make_unique<MDGModifier>();
            // The plug comes from a random vertex and influence. The true argument also breaks any
            // connections on the element.
            modifier->removeMultiInstance(
                plugNamed(weightName(someVertices(1, random)[0], influence(random))), true);
            modifier->doIt();
            modifiers.push_back(std::move(modifier));
            return std::string("a weight element removed");
        },
        [&] {
            run("undo;");
            return std::string("undo");
        },
        [&] {
            run("redo;");
            return std::string("redo");
        },
        [&] {
            auto modifier = std::make_unique<MDGModifier>();
            const int v = someVertices(1, random)[0];
            modifier->removeMultiInstance(plugNamed("skin.weightList[" + std::to_string(v) + "]"),
                                          true);
            modifier->doIt();
            modifiers.push_back(std::move(modifier));
            return std::string("a weight row removed");
        },
        [&] {
            // Removals are undone newest first, matching the order in which they were done.
            if (!modifiers.empty()) {
                modifiers.back()->undoIt();
                modifiers.pop_back();
            }
            return std::string("a removal undone");
        },
        [&] {
            run("setAttr j1.rotateZ " + std::to_string(60 * unit(random)) + ";");
            return std::string("a joint moved");
        },
        [&] {
            // The envelope switches between 1.0 and 0.6, so some steps set the value it already
            // has.
            run("setAttr skin.envelope " + std::to_string(unit(random) < 0.5 ? 1.0 : 0.6) + ";");
            return std::string("the envelope");
        },
        [&] {
            // Several edits before the next evaluation.
            setRows(someVertices(2, random), random);
            run("setAttr " + weightName(someVertices(1, random)[0], 1) + " 0.5;");
            setRows(someVertices(3, random), random);
            return std::string("edits between evaluations");
        },
        [&] {
            // Fails once j2 is no longer an influence (until undone).
            tryRun("skinCluster -e -ri j2 skin;");
            return std::string("an influence removed");
        },
        [&] {
            // The held modifiers are dropped before the open, so no later step undoes a removal
            // recorded against the scene that the open replaces.
            modifiers.clear();
            run("file -rename \"" + saved + "\"; file -save; file -open -f \"" + saved + "\";");
            return std::string("saved and opened again");
        },
    };
    // Each of the 400 iterations picks one step uniformly and then checks the whole output against
    // the deformation from scratch.
    std::uniform_int_distribution<std::size_t> pick(0, steps.size() - 1);
    for (int i = 0; i < 400; ++i) {
        const std::size_t which = pick(random);
        const std::string step = steps[which]() + " (step " + std::to_string(i) + ")";
        expectMatchesScratch(step);
        const SkinEvaluation how = lastSkinEvaluation(skinNode());
        if (how == SkinEvaluation::kRows || how == SkinEvaluation::kCopy)
            ++rowUpdates;
        // The loop stops at the first failure, so one broken state does not cascade into hundreds
        // of failures in later steps.
        if (HasFailure())
            break;
    }
    // Without this check the test would also pass if every evaluation fell back to the full
    // deformation.
    EXPECT_GT(rowUpdates, 0) << "the row by row update never ran";
    std::filesystem::remove(saved);
}

TEST_F(SkinIncrementalTest, OnlyWeightEditsOfFewRowsAvoidTheFullDeformation) {
    std::mt19937 random(7);
    struct Case {
        const char* name;
        std::function<void()> edit;
        std::vector<SkinEvaluation> expected;
    };
    // The cases run in sequence on one scene, so each starts from the state the previous case
    // left. Thirty draws over 81 rows aim above a quarter of them (20.25 rows). Changing blend
    // weights alone is expected to leave the output unchanged.
    const Case cases[] = {
        {"one row", [&] { setRows({10}, random); }, {SkinEvaluation::kRows, SkinEvaluation::kCopy}},
        {"a plug",
         [&] { run("setAttr " + weightName(3, 1) + " 0.3;"); },
         {SkinEvaluation::kRows, SkinEvaluation::kCopy}},
        {"nothing but blend weights",
         [&] { run("setAttr skin.blendWeights[3] 0.5;"); },
         {SkinEvaluation::kUnchanged}},
        {"more than a quarter of the rows",
         [&] { setRows(someVertices(30, random), random); },
         {SkinEvaluation::kFull}},
        {"a joint", [&] { run("setAttr j0.translateY 0.25;"); }, {SkinEvaluation::kFull}},
        {"the envelope", [&] { run("setAttr skin.envelope 0.5;"); }, {SkinEvaluation::kFull}},
        {"normalizing at deformation",
         [&] { run("setAttr skin.normalizeWeights 2;"); },
         {SkinEvaluation::kFull}},
        {"the skinning method",
         [&] { run("setAttr skin.skinningMethod 1;"); },
         {SkinEvaluation::kFull}},
    };
    // After each case, two single-row edits follow: the first may still copy while the buffers
    // settle, and the second must go row by row.
    for (const Case& c : cases) {
        c.edit();
        expectMatchesScratch(c.name);
        const SkinEvaluation how = lastSkinEvaluation(skinNode());
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), how), c.expected.end())
            << c.name << ": " << lastEvaluationName();
        // Steady state: the next single row goes row by row into a kept buffer.
        setRows({20}, random);
        expectMatchesScratch(std::string(c.name) + ", then one row");
        setRows({21}, random);
        expectMatchesScratch(std::string(c.name) + ", then another row");
        EXPECT_EQ(lastSkinEvaluation(skinNode()), SkinEvaluation::kRows) << c.name;
    }
}

// The first edit settles the buffers, so round 0 already runs in the steady state.
TEST_F(SkinIncrementalTest, SteadyEditsAlternateBetweenTwoBuffersThatTheShapeShares) {
    std::mt19937 random(5);
    setRows({1}, random);
    expectMatchesScratch("settling");
    std::vector<const MeshGeometry*> seen;
    std::vector<const float*> raw;
    for (int round = 0; round < 6; ++round) {
        setRows({round + 2}, random);
        expectMatchesScratch("round " + std::to_string(round));
        EXPECT_EQ(lastSkinEvaluation(skinNode()), SkinEvaluation::kRows) << round;
        // The shape reads the very geometry the skin cluster made, single precision included.
        const MeshGeometry* output = &meshDataOf(outputPlug().asMObject())->read();
        const MObject shown = MPlug(node("gridShape"), MeshAttributes::outMesh).asMObject();
        EXPECT_EQ(&meshDataOf(shown)->read(), output) << round;
        EXPECT_EQ(MFnMesh(node("gridShape")).getRawPoints(), output->rawPoints()) << round;
        seen.push_back(output);
        raw.push_back(output->rawPoints());
    }
    // Over six rounds, entries 2 to 5 are each checked: a buffer is the same as the one two rounds
    // earlier and different from the one just before, so exactly two buffers alternate.
    for (std::size_t k = 2; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k], seen[k - 2]) << k;
        EXPECT_EQ(raw[k], raw[k - 2]) << k;
        EXPECT_NE(seen[k], seen[k - 1]) << k;
    }
}

TEST_F(SkinIncrementalTest, ValuesHandedOutEarlierKeepTheirPositions) {
    // A copy held by the caller, and the shape's own value once disconnected.
    const MObject held = outputPlug().asMObject();
    const std::vector<double> heldPoints = meshDataOf(held)->read().points();
    const std::vector<float> heldRaw(meshDataOf(held)->read().rawPoints(),
                                     meshDataOf(held)->read().rawPoints() + heldPoints.size());
    // After the disconnect, the shape keeps its last value while the skin cluster goes on
    // recomputing without a consumer.
    run("disconnectAttr skin.outputGeometry[0] gridShape.inMesh;");
    const MObject shapeBefore = MPlug(node("gridShape"), MeshAttributes::outMesh).asMObject();
    const std::vector<double> shapePoints = meshDataOf(shapeBefore)->read().points();

    for (int round = 0; round < 6; ++round) {
        // The shape is no longer deformed, so the weights go in through plugs.
        run("setAttr " + weightName(round, round % 3) + " 0.9; setAttr " +
            weightName(40 + round, 1) + " 0.2;");
        // Each round's output is compared with a fresh deformation from scratch. This confirms the
        // cluster really recomputed, so the checks below are not trivially met.
        const std::vector<double> scratch = skinDeformationFromScratch(skinNode());
        EXPECT_EQ(meshDataOf(outputPlug().asMObject())->read().points(), scratch);
    }
    // After six recomputations, the held value must still show the positions from before the first
    // edit, in both double and single precision.
    EXPECT_EQ(meshDataOf(held)->read().points(), heldPoints);
    EXPECT_EQ(std::vector<float>(meshDataOf(held)->read().rawPoints(),
                                 meshDataOf(held)->read().rawPoints() + heldPoints.size()),
              heldRaw);
    // The disconnected shape's value must also be unchanged, even though the geometry it last
    // received came from the skin cluster.
    const MObject shapeAfter = MPlug(node("gridShape"), MeshAttributes::outMesh).asMObject();
    EXPECT_EQ(meshDataOf(shapeAfter)->read().points(), shapePoints);
}

} // namespace
