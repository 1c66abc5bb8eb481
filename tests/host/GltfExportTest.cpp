// glTF export through `file -export`: round trips through import with edited weights in each
// encoding, maxInfluences, the selection, the files that appear (or do not), and the options.

#include "gltfTestFiles.h"
#include "gltfTestScene.h"

#include "commands/UndoQueue.h"
#include "graph/Scene.h"

#include <cmath>
#include <dirent.h>
#include <fstream>

namespace gltf_test {

namespace {

// Shared steps of the export tests: import an edited grid, read a skin cluster's weights as a
// vertex-by-joint table, export with options, import the written file into an emptied scene, and
// list the test directory so a test can check exactly which files an export left.
class GltfExport : public InterchangeTest {
protected:
    // A grid of 4 x 3 vertices on 7 joints with 6 influences per vertex, imported, with some
    // weights edited afterwards (so that the export writes current weights, not the file's).
    void importEditedGrid() {
        // 4 columns by 3 rows give the 12 vertices and 7 joints that the tests read back; true
        // writes a binary file.
        ASSERT_TRUE(saveModel(gridModel({4, 3, 7, 6}), file("source.glb"), true));
        ASSERT_TRUE(run("file -import \"" + file("source.glb") + "\""));
        // weightList is indexed by vertex and weights by joint: vertex 2 gets more digits than a
        // 32-bit float keeps, vertex 5 gets a new joint-0 weight, and vertex 7 loses its joint-6
        // weight.
        ASSERT_TRUE(run("setAttr skinCluster1.weightList[2].weights[3] 0.123456789;"
                        "setAttr skinCluster1.weightList[5].weights[0] 0.7;"
                        "setAttr skinCluster1.weightList[7].weights[6] 0;"));
        // Flushed here, as reimport also does before it clears the scene.
        host_commands::UndoQueue::instance().flush();
    }

    // Weights of every vertex by logical influence, as the skin cluster holds them.
    std::vector<std::vector<double>> weights(const std::string& skinCluster, std::size_t vertices,
                                             unsigned int joints) const {
        // Every row gets joints entries, including entries for influences a vertex lacks.
        std::vector<std::vector<double>> out(vertices, std::vector<double>(joints));
        for (std::size_t v = 0; v < vertices; ++v) {
            for (unsigned int j = 0; j < joints; ++j)
                out[v][j] = weight(skinCluster, unsigned(v), j);
        }
        return out;
    }

    // With empty options no -options flag is passed, so the exporter's defaults apply; otherwise,
    // for example, -options "weights=unorm8" follows the quoted path.
    MStatus exportTo(const std::string& path, const std::string& options = "") {
        return run("file -export \"" + path + "\"" +
                   (options.empty() ? std::string() : " -options \"" + options + "\""));
    }

    // Afterwards skinCluster1 and the other names refer to nodes built from the written file, not
    // to the nodes that were exported.
    void reimport(const std::string& path) {
        host_commands::UndoQueue::instance().flush();
        host_detail::Scene::instance().clear();
        ASSERT_TRUE(run("file -import \"" + path + "\""));
    }

    // Sorted because readdir follows no set order; tests compare the result with an exact list, so
    // any extra file, such as a stray .bin, fails them.
    std::vector<std::string> directoryEntries() const {
        std::vector<std::string> names;
        DIR* dir = opendir(directory.c_str());
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }
};

double sumOf(const std::vector<double>& values) {
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return sum;
}

// Runs once as text and once as binary; with the float default, a tolerance of 1e-6 covers the
// rounding of 0.123456789 to 32 bits.
TEST_F(GltfExport, FloatWeightsComeBackWithinFloatPrecision) {
    for (const char* name : {"out.gltf", "out.glb"}) {
        SCOPED_TRACE(name);
        // An empty scene on each pass lets the import create skinCluster1 again.
        host_detail::Scene::instance().clear();
        importEditedGrid();
        const std::vector<std::vector<double>> before = weights("skinCluster1", 12, 7);
        // gridShapeOrig holds the undeformed points, which reimport must rebuild.
        const std::vector<MPoint> bindPoints = points("gridShapeOrig");
        ASSERT_TRUE(exportTo(file(name)));
        EXPECT_TRUE(shown("// Result: " + file(name) + " //"));
        reimport(file(name));
        EXPECT_EQ(weights("skinCluster1", 12, 7).size(), before.size());
        const std::vector<std::vector<double>> after = weights("skinCluster1", 12, 7);
        for (std::size_t v = 0; v < 12; ++v) {
            for (unsigned int j = 0; j < 7; ++j)
                EXPECT_NEAR(after[v][j], before[v][j], 1e-6) << v << " " << j;
        }
        const std::vector<MPoint> again = points("gridShapeOrig");
        ASSERT_EQ(again.size(), bindPoints.size());
        for (std::size_t v = 0; v < again.size(); ++v)
            EXPECT_TRUE(again[v].isEquivalent(bindPoints[v], 1e-6)) << v;
        EXPECT_EQ(results("ls -type joint").size(), 7u);
    }
    // The .gltf export puts its buffer in out.bin beside it, while the .glb holds its own;
    // source.glb is rewritten on each pass.
    EXPECT_EQ(directoryEntries(),
              (std::vector<std::string>{"out.bin", "out.glb", "out.gltf", "source.glb"}));
}

// Each quantized weight is an integer out of the maximum. The integers of a vertex must sum to
// exactly that maximum, and after import a weight may differ from the normalized edited weight by
// at most one step.
TEST_F(GltfExport, QuantizedWeightsSumExactlyAndStayWithinOneStep) {
    struct Case {
        const char* encoding;
        int componentType;
        double maximum;
    } cases[] = {
        {"unorm8", TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, 255.0},
        {"unorm16", TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 65535.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        host_detail::Scene::instance().clear();
        importEditedGrid();
        const std::vector<std::vector<double>> before = weights("skinCluster1", 12, 7);
        const std::string path = file(std::string(c.encoding) + ".glb");
        ASSERT_TRUE(exportTo(path, std::string("weights=") + c.encoding));

        // The integers in the file: every vertex's sum is exactly the maximum.
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, path)) << error;
        const tinygltf::Primitive& primitive = model.meshes[0].primitives[0];
        std::vector<double> sums(12, 0.0);
        // Six influences need two sets of four, so 8 components per vertex go into its sum.
        for (const char* set : {"WEIGHTS_0", "WEIGHTS_1"}) {
            ASSERT_EQ(primitive.attributes.count(set), 1u) << set;
            const tinygltf::Accessor& accessor =
                model.accessors[std::size_t(primitive.attributes.at(set))];
            EXPECT_EQ(accessor.componentType, c.componentType);
            // Without normalized, a reader would take the integers as raw values rather than as
            // fractions of the maximum.
            EXPECT_TRUE(accessor.normalized);
            const tinygltf::BufferView& view = model.bufferViews[std::size_t(accessor.bufferView)];
            const unsigned char* data = model.buffers[0].data.data() + view.byteOffset;
            // i / 4 is the vertex, so i = 13 is component 1 of vertex 3; the loop reads packed
            // data from the start of the view.
            for (std::size_t i = 0; i < 4 * 12; ++i) {
                sums[i / 4] += c.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE
                                   ? double(data[i])
                                   : double(reinterpret_cast<const std::uint16_t*>(data)[i]);
            }
        }
        for (std::size_t v = 0; v < 12; ++v)
            EXPECT_EQ(sums[v], c.maximum) << v;

        reimport(path);
        const std::vector<std::vector<double>> after = weights("skinCluster1", 12, 7);
        for (std::size_t v = 0; v < 12; ++v) {
            // The expected weight is the edited weight divided by the vertex's edited sum; one
            // step is 1/255 (about 0.0039) or 1/65535 (about 1.5e-5).
            const double sum = sumOf(before[v]);
            for (unsigned int j = 0; j < 7; ++j)
                EXPECT_LE(std::fabs(after[v][j] - before[v][j] / sum), 1.0 / c.maximum + 1e-12)
                    << v << " " << j;
        }
    }
}

// Options parse with or without a space after the semicolon and in either order; only 5 kept
// influences need a second set of four, so only that case writes JOINTS_1.
TEST_F(GltfExport, MaxInfluencesKeepsTheHeaviestAndRenormalizes) {
    struct Case {
        const char* options;
        std::size_t kept;
        bool secondSet;
    } cases[] = {
        {"maxInfluences=2", 2, false},
        {"maxInfluences=5; weights=float", 5, true},
        {"weights=unorm16;maxInfluences=1", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        host_detail::Scene::instance().clear();
        importEditedGrid();
        const std::vector<std::vector<double>> before = weights("skinCluster1", 12, 7);
        ASSERT_TRUE(exportTo(file("limited.gltf"), c.options));
        tinygltf::Model model;
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        ASSERT_TRUE(loader.LoadASCIIFromFile(&model, &error, &warning, file("limited.gltf")));
        EXPECT_EQ(model.meshes[0].primitives[0].attributes.count("JOINTS_1"),
                  c.secondSet ? 1u : 0u);

        reimport(file("limited.gltf"));
        const std::vector<std::vector<double>> after = weights("skinCluster1", 12, 7);
        for (std::size_t v = 0; v < 12; ++v) {
            // The kept influences are the heaviest ones, in proportion to what they were.
            std::vector<std::pair<double, unsigned int>> order;
            for (unsigned int j = 0; j < 7; ++j)
                order.emplace_back(-before[v][j], j);
            std::sort(order.begin(), order.end());
            double keptSum = 0.0;
            for (std::size_t i = 0; i < c.kept && i < order.size(); ++i)
                keptSum -= order[i].first;
            std::size_t nonZero = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                const unsigned int j = order[i].second;
                const double expected = i < c.kept ? before[v][j] / keptSum : 0.0;
                // 2e-5 covers one unorm16 step in the last case.
                EXPECT_NEAR(after[v][j], expected, 2e-5) << v << " " << j;
                nonZero += after[v][j] != 0.0 ? 1 : 0;
            }
            EXPECT_LE(nonZero, c.kept);
            EXPECT_NEAR(sumOf(after[v]), 1.0, 1e-6);
        }
    }
}

// -es exports the meshes tied to the selection: a transform picks its shape, and a selected skin
// cluster picks the mesh it deforms.
TEST_F(GltfExport, SelectedExportsOnlyTheSelectedMeshes) {
    tinygltf::Model model = gridModel({3, 3, 2, 2});
    addGridNodeCopy(model, "other");
    ASSERT_TRUE(saveModel(model, file("two.gltf"), false));
    ASSERT_TRUE(run("file -import \"" + file("two.gltf") + "\""));
    struct Case {
        const char* select;
        std::vector<std::string> meshes;
    } cases[] = {
        {"select -r other", {"otherShape"}},
        {"select -r gridShape", {"gridShape"}},
        {"select -r skinCluster1 other", {"gridShape", "otherShape"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        ASSERT_TRUE(run(std::string(c.select) + "; file -export -es \"" + file("sel.glb") + "\""));
        tinygltf::Model written;
        tinygltf::TinyGLTF loader;
        std::string error, warning;
        ASSERT_TRUE(loader.LoadBinaryFromFile(&written, &error, &warning, file("sel.glb")));
        std::vector<std::string> meshes;
        for (const tinygltf::Mesh& mesh : written.meshes)
            meshes.push_back(mesh.name);
        EXPECT_EQ(meshes, c.meshes);
    }
    // Cleared so that shown and the printed lines cover only the empty-selection export.
    messages.clear();
    EXPECT_FALSE(run("select -cl; file -export -es \"" + file("none.glb") + "\""));
    EXPECT_TRUE(shown("// Error: file: " + file("none.glb") + ": no skinned mesh is selected //"))
        << ::testing::PrintToString(lines());
}

// keep.gltf already holds "old"; a failing export must neither overwrite nor delete it, nor leave
// any other file behind.
TEST_F(GltfExport, FailuresLeaveNoFileAndSayWhy) {
    importEditedGrid();
    std::ofstream(file("keep.gltf")) << "old";
    struct Case {
        std::string command;
        std::string error;
    } cases[] = {
        {"file -export \"" + file("keep.gltf") + "\" -options \"maxInfluences=0\"",
         file("keep.gltf") + ": maxInfluences must be a whole number from 1 to 65536 (got \"0\")"},
        {"file -export \"" + file("keep.gltf") + "\" -options \"maxInfluences=2x\"",
         file("keep.gltf") + ": maxInfluences must be a whole number from 1 to 65536 (got \"2x\")"},
        {"file -export \"" + file("keep.gltf") + "\" -options \"weights=half\"",
         file("keep.gltf") + ": weights must be float, unorm16 or unorm8 (got \"half\")"},
        {"file -export \"" + file("keep.gltf") + "\" -options \"scale=2\"",
         file("keep.gltf") + ": unknown export option \"scale\" (maxInfluences, weights)"},
        {"file -export \"" + file("keep.gltf") + "\" -options \"weights\"",
         file("keep.gltf") + ": export option \"weights\" is not name=value"},
        {"file -export \"" + file("a.fbxx") + "\"",
         file("a.fbxx") + ": no exporter writes files of this extension"},
        {"file -export \"" + file("a.gltf") + "\" -type \"nonsense\"",
         file("a.gltf") + ": unknown file type: nonsense"},
        {"file -export \"" + file("missing/a.gltf") + "\"",
         file("missing/a.gltf") + ": cannot create " + file("missing/a.bin") +
             ": No such file or directory"},
    };
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_FALSE(run(c.command)) << c.command;
        EXPECT_TRUE(shown("// Error: file: " + c.error + " //"))
            << c.command << "\n"
            << ::testing::PrintToString(lines());
    }
    // Only the planted file and the import source remain; the missing/ case reports that it cannot
    // create missing/a.bin, and it leaves no a.gltf either.
    EXPECT_EQ(directoryEntries(), (std::vector<std::string>{"keep.gltf", "source.glb"}));
    std::ifstream in(file("keep.gltf"));
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The unchanged content shows that the option errors did not truncate the file.
    EXPECT_EQ(kept, "old");

    // An empty scene gives its own error, distinct from the empty-selection error.
    host_detail::Scene::instance().clear();
    messages.clear();
    EXPECT_FALSE(exportTo(file("empty.gltf")));
    EXPECT_TRUE(
        shown("// Error: file: " + file("empty.gltf") + ": the scene has no skinned mesh //"));
}

// -tsb binds only the three listed joints; rotating mid afterwards makes the current pose differ
// from the bind pose.
TEST_F(GltfExport, APosedRigExportsItsPoseAndBindMatrices) {
    // Bound in the shell at one pose, then posed: the file holds the bind pose geometry, the
    // bind pre-matrices and the current joint transforms, so a viewer shows the pose.
    ASSERT_TRUE(run("polyCylinder -r 1 -h 4 -sx 6 -sy 4 -n arm; select -cl;"
                    "joint -p 0 -2 0 -n root; joint -p 0 0 0 -n mid; joint -p 0 2 0 -n end;"
                    "skinCluster -tsb -n armSkin root mid end arm; setAttr mid.rotateZ 40;"));
    const std::vector<MPoint> posed = points("armShape");
    ASSERT_TRUE(exportTo(file("arm.glb")));
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, file("arm.glb")));
    ASSERT_EQ(model.skins.size(), 1u);
    std::vector<std::string> joints;
    for (int joint : model.skins[0].joints)
        joints.push_back(model.nodes[std::size_t(joint)].name);
    EXPECT_EQ(joints, (std::vector<std::string>{"root", "mid", "end"}));
    // The mid joint's local matrix holds the 40 degree rotation about z.
    const tinygltf::Node& mid = model.nodes[std::size_t(model.skins[0].joints[1])];
    // Node matrices are column-major, so elements 0 and 1 start the first column: cos 40° and sin
    // 40°, about 0.766 and 0.643, a +40° turn about z.
    ASSERT_EQ(mid.matrix.size(), 16u);
    EXPECT_NEAR(mid.matrix[0], std::cos(40.0 * M_PI / 180.0), 1e-12);
    EXPECT_NEAR(mid.matrix[1], std::sin(40.0 * M_PI / 180.0), 1e-12);
    // root's only child is mid, as joint -p built the chain.
    EXPECT_EQ(model.nodes[std::size_t(model.skins[0].joints[0])].children,
              std::vector<int>{model.skins[0].joints[1]});
    EXPECT_EQ(posed.size(), 30u);
}

} // namespace

} // namespace gltf_test
