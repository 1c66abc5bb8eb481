// What a scene's `requires` statement may load: a plug-in by name, found only among the
// plug-ins the host knows. A file naming a library by path must not get it loaded: a
// library's constructors run as soon as it is loaded, before the host can check anything.

#include "plugins/PluginLoader.h"
#include "scenefile/BinaryCursor.h"
#include "scenefile/SceneBinaryFormat.h"

#include "commands/CommandEngine.h"
#include "commands/UndoQueue.h"
#include "graph/Scene.h"
#include "scenefile/SceneFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The tests take the existence of the marker file to mean that the marker library's code ran.
// SetUp and TearDown both remove it, so every case starts and ends without it.
const std::string kPluginDir = VRDL2_TEST_PLUGIN_DIR;
const std::string kMarker = VRDL2_MARKER_PATH;

// F_OK asks only whether the path exists, not whether it can be read; any failure of access counts
// as absent.
bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// A header line, one requires statement naming the plug-in with version "1.0", then node "a".
// Whether "a" exists afterwards shows if the scene got past the requirement. The plug-in text goes
// between the quotes exactly as given.
std::string textScene(const std::string& plugin) {
    return "//scene\nrequires \"" + plugin + "\" \"1.0\";\ncreateNode transform -n \"a\";\n";
}

// Builds the binary form of a requirement: magic, format version, a requires chunk, then an end
// chunk whose length is 0. This scene holds no node.
std::string binaryScene(const std::string& plugin) {
    using namespace host_scenefile;
    // The payload is written into its own buffer first, so that its size is known when the chunk's
    // 64-bit length is written ahead of it.
    BinaryWriter requirement;
    requirement.putString(plugin);
    requirement.putString("1.0");
    BinaryWriter out;
    out.bytes.append(kBinaryMagic, sizeof kBinaryMagic);
    out.put<std::uint32_t>(kBinaryVersion);
    out.bytes.append(kRequiresTag, 4);
    out.put<std::uint64_t>(requirement.bytes.size());
    out.bytes += requirement.bytes;
    out.bytes.append(kEndTag, 4);
    out.put<std::uint64_t>(0);
    return out.bytes;
}

class SceneRequires : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array, not a
        // string literal.
        char pattern[] = "/tmp/sceneRequiresXXXXXX";
        directory = mkdtemp(pattern);
        std::remove(kMarker.c_str());
        host_commands::UndoQueue::instance().flush();
        host_scenefile::newScene();
    }
    void TearDown() override {
        // Unloads everything and restores the search path captured when the fixture was built.
        // This keeps plug-ins and paths set by one test from reaching the next. The rm also
        // removes any plug-in copies made under the directory.
        host_plugins::unloadAll();
        host_plugins::setPluginSearchPath(defaultSearchPath);
        host_scenefile::newScene();
        std::remove(kMarker.c_str());
        EXPECT_EQ(std::system(("rm -rf '" + directory + "'").c_str()), 0);
    }

    // Opens content as the file command does, with its handler for required plug-ins.
    MStatus open(const std::string& name, const std::string& content) const {
        // Goes through the file command rather than openScene, so that the command's handler for
        // required plug-ins is the one that decides what gets loaded.
        const std::string file = directory + "/" + name;
        std::ofstream(file, std::ios::binary) << content;
        host_commands::RunOptions quiet;
        quiet.display = false;
        return host_commands::runScript("file -open \"" + file + "\"", quiet);
    }

    std::string directory;
    // Initialised when the fixture is constructed, before SetUp and before any test changes the
    // path.
    const std::vector<std::string> defaultSearchPath = host_plugins::pluginSearchPath();
};

struct RefusedRequirement {
    const char* name;
    std::string plugin;
    const char* message;
};

const RefusedRequirement kRefused[] = {
    {"AbsolutePath", kPluginDir + "/markerLibrary.so", "not a plug-in name"},
    {"RelativePath", "../testplugins/markerLibrary", "not a plug-in name"},
    {"HiddenFile", ".markerLibrary", "not a plug-in name"},
    {"Empty", "", "not a plug-in name"},
    // A name, but of a library the host does not know: not on the search path.
    {"UnknownName", "markerLibrary", "no plug-in of that name"},
};

void PrintTo(const RefusedRequirement& c, std::ostream* out) {
    *out << c.name;
}

class RefusedRequirements : public SceneRequires,
                            public ::testing::WithParamInterface<RefusedRequirement> {};

// Each refusal is tried once as text and once as binary. The error must name the requirement and
// the case's reason, no library may have run or be loaded, and node "a" must not exist.
TEST_P(RefusedRequirements, LoadNothingInEitherForm) {
    for (const bool binary : {false, true}) {
        const std::string content =
            binary ? binaryScene(GetParam().plugin) : textScene(GetParam().plugin);
        const MStatus status = open(binary ? "s.mb" : "s.ma", content);
        EXPECT_FALSE(status);
        const std::string message = status.errorString().asChar();
        EXPECT_NE(message.find("requires plug-in"), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
        EXPECT_FALSE(exists(kMarker)) << "the library was loaded";
        EXPECT_TRUE(host_plugins::loadedPlugins().empty());
        EXPECT_EQ(host_detail::Scene::instance().find("a"), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedRequirements, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedRequirement>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SceneRequires, PluginsOnTheSearchPathLoadByName) {
    // A copy under a name no test has loaded: found through the search path only.
    const std::string searched = directory + "/plugins";
    // The copy lives in a directory the default search path does not list. The first open must
    // fail, and only after the path is set does the same name load.
    ASSERT_EQ(std::system(("mkdir '" + searched + "' && cp '" + kPluginDir + "/testPlugin.so' '" +
                           searched + "/searchedPlugin.so'")
                              .c_str()),
              0);
    ASSERT_FALSE(open("s.ma", textScene("searchedPlugin")));
    host_plugins::setPluginSearchPath({directory, searched});
    ASSERT_TRUE(open("s.ma", textScene("searchedPlugin")));
    EXPECT_TRUE(host_plugins::isLoaded("searchedPlugin"));
    EXPECT_NE(host_detail::Scene::instance().find("a"), nullptr);
}

TEST_F(SceneRequires, PluginsLoadedEarlierInTheSessionLoadAgainByName) {
    std::string name;
    // Loading by path through the API and then unloading leaves the session able to find
    // "testPlugin" by name alone, which the binary scene relies on.
    ASSERT_TRUE(host_plugins::loadPlugin(kPluginDir + "/testPlugin.so", name));
    ASSERT_TRUE(host_plugins::unloadPlugin(name, false));
    ASSERT_TRUE(open("s.mb", binaryScene("testPlugin")));
    EXPECT_TRUE(host_plugins::isLoaded("testPlugin"));
}

TEST(PluginNames, ArePlainNamesNeverPaths) {
    for (const char* name : {"vrdl2", "my_plugin-2.0", "A"})
        EXPECT_TRUE(host_plugins::isPluginName(name)) << name;
    for (const char* text : {"", ".", "..", ".hidden", "a/b", "/abs", "a\\b", "a b", "a\nb"})
        EXPECT_FALSE(host_plugins::isPluginName(text)) << text;
    EXPECT_FALSE(host_plugins::isPluginName(std::string(256, 'a')));
    // The length 3 keeps the NUL inside the string; built from a plain char pointer, the text
    // would end at it and test only "a".
    EXPECT_FALSE(host_plugins::isPluginName(std::string("a\0b", 3)));
}

} // namespace
