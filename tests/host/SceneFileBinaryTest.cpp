// The binary scene form: a file cut short anywhere, or with a bad count, tag or version,
// fails with the byte offset of the fault and leaves the current scene as it was.

#include "sceneFileTestScene.h"

#include "graph/Scene.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace scene_test {
namespace {

using host_scenefile::SceneFormat;

// A small scene with every kind of chunk and value, saved in the binary form.
class BinarySceneFile : public SceneFileTest {
protected:
    // Saves a text scene in binary form to get the reference bytes. It then replaces the scene
    // with the one from buildScene, whose description every failed open must leave unchanged.
    void SetUp() override {
        SceneFileTest::SetUp();
        writeFile(path("small.ma"),
                  "requires \"sceneTestPlugin\" \"2.5\";\n"
                  "createNode transform -n \"a\";\n"
                  "setAttr \".t\" -type \"double3\" 1 2 3;\n"
                  "createNode joint -n \"j\" -p \"a\";\n"
                  "setAttr \".otp\" -type \"string\" \"x\";\n"
                  "createNode mesh -n \"m\" -p \"a\";\n"
                  "setAttr \".i\" -type \"mesh\" 3 0 0 0 1 0 0 0 1 0 1 3 3 0 1 2 \"map1\" 1 0.5 "
                  "0.5 3 0 0 0;\n"
                  "createNode skinCluster -n \"s\";\n"
                  "setAttr \".wl\" -type \"skinWeights\" 2 0 3 2 0 2 0 0.25 1 0.75 2 1 1 1;\n"
                  "setAttr \".pm[0]\" -type \"matrix\" 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1;\n"
                  "createNode sceneTestNode -n \"layers\";\n"
                  "setAttr \".st\" -type \"sceneTestList\" 2 5 6;\n"
                  "connectAttr \"j.wm[0]\" \"s.ma[0]\";\n");
        MString error;
        ASSERT_TRUE(host_scenefile::openScene(path("small.ma"), error)) << error.asChar();
        ASSERT_TRUE(host_scenefile::saveScene(path("small.mb"), SceneFormat::kBinary, error));
        bytes = readFile(path("small.mb"));
        // Clearing and rebuilding means a failed open has a non-empty current scene to preserve.
        host_scenefile::newScene();
        buildScene();
        before = describeScene();
    }

    // Opens the bytes; expects a failure at an offset and the scene unchanged.
    std::string openFails(const std::string& content) {
        writeFile(path("bad.mb"), content);
        MString error;
        EXPECT_FALSE(host_scenefile::openScene(path("bad.mb"), error));
        const std::string message = error.asChar();
        // rfind with a start position of 0 only matches at the beginning, so this checks that the
        // message starts with the path followed by " offset ".
        EXPECT_EQ(message.rfind(path("bad.mb") + " offset ", 0), 0u) << message;
        // Compares against sceneSize, which each test sets before calling. With the default of 0,
        // the check would wrongly expect an empty scene.
        EXPECT_EQ(host_detail::Scene::instance().nodes().size(), sceneSize);
        return message;
    }

    // Returns the first occurrence of the tag's text, so a corruption always lands in the first
    // chunk with that tag.
    std::size_t findTag(const char* tag) const { return bytes.find(tag); }

    std::string bytes;
    std::string before;
    std::size_t sceneSize = 0;
};

TEST_F(BinarySceneFile, OpensWhatWasWritten) {
    MString error;
    ASSERT_TRUE(host_scenefile::openScene(path("small.mb"), error)) << error.asChar();
    EXPECT_EQ(stateOf("layers"), (std::vector<int>{5, 6}));
    ASSERT_TRUE(host_scenefile::saveScene(path("again.ma"), SceneFormat::kText, error));
    ASSERT_TRUE(host_scenefile::saveScene(path("again.mb"), SceneFormat::kBinary, error));
    // Opening the binary file and writing it out again must reproduce the reference bytes exactly.
    EXPECT_EQ(readFile(path("again.mb")), bytes);
}

TEST_F(BinarySceneFile, AFileCutShortAnywhereFails) {
    sceneSize = host_detail::Scene::instance().nodes().size();
    // Tries every proper prefix, from the empty file up to one byte short of the whole.
    for (std::size_t length = 0; length < bytes.size(); ++length)
        openFails(bytes.substr(0, length));
    EXPECT_EQ(describeScene(), before);
}

// Describes one corruption: the bytes to overwrite, where to write them, and the text the error
// message must contain.
struct Corruption {
    const char* name;
    const char* tag;     // the chunk to corrupt (null: the header)
    std::size_t offset;  // from the chunk's start
    std::uint64_t value; // written there, little-endian
    std::size_t width;
    const char* message;
};

const Corruption kCorruptions[] = {
    {"Version", nullptr, 8, 2, 4, "offset 8: unknown version 2"},
    {"ChunkLength", "NODE", 4, 1u << 30, 8, "is more than the file holds"},
    {"UnknownTag", "CONN", 0, 0x5858585858ull, 4, "unknown chunk \"XXXX\""},
    {"StringLength", "NODE", 12, 1000000, 4, "ends in the middle of a value"},
    {"ValueKind", "ATTR", 12 + 4 + 2, 99, 1, "unknown kind of value 99"},
    {"NumberCount", "ATTR", 12 + 4 + 2 + 1 + 4 + 7, 0xffffffffffull, 8,
     "ends in the middle of a value"},
    {"NaNNumber", "ATTR", 12 + 4 + 2 + 1 + 4 + 7 + 8, 0x7ff8000000000000ull, 8,
     "a number is not finite"},
    // A tag of control bytes is shown escaped.
    {"ControlBytesInTag", "CONN", 0, 0x31335b1bull, 4, "unknown chunk \"\\x1b[31\""},
};

// Lets gtest print a failing parameter by its name instead of by its raw fields.
void PrintTo(const Corruption& c, std::ostream* out) {
    *out << c.name;
}

class CorruptBinaryScene : public BinarySceneFile,
                           public ::testing::WithParamInterface<Corruption> {};

TEST_P(CorruptBinaryScene, FailsWithTheOffsetAndKeepsTheScene) {
    sceneSize = host_detail::Scene::instance().nodes().size();
    const Corruption& c = GetParam();
    // The header has no tag, so a null tag measures the offset from the start of the file.
    const std::size_t at = (c.tag != nullptr ? findTag(c.tag) : 0) + c.offset;
    // Makes sure the write stays inside the file, so the file is damaged rather than lengthened.
    ASSERT_LT(at + c.width, bytes.size());
    std::string content = bytes;
    // Copies the first width bytes of the 64-bit value, which are its low-order bytes on a
    // little-endian host.
    std::memcpy(&content[at], &c.value, c.width);
    const std::string message = openFails(content);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(describeScene(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, CorruptBinaryScene, ::testing::ValuesIn(kCorruptions),
                         [](const ::testing::TestParamInfo<Corruption>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(BinarySceneFile, MeshValuesThatAreNotFiniteFailAtTheirChunk) {
    sceneSize = host_detail::Scene::instance().nodes().size();
    // The mesh value: plug ".i", kind 4, vertex count, x y z per vertex, ..., u and v.
    const std::size_t plug = bytes.find(std::string("\x02\0\0\0.i\x04", 7));
    ASSERT_NE(plug, std::string::npos);
    // Skips the 7-byte pattern and then 8 more bytes for the vertex count, landing on vertex 0's
    // x.
    const std::size_t firstPoint = plug + 7 + 8;
    // Skips the "map1" name and the 8 bytes after it, landing on the first u, which the case below
    // overwrites as a 4-byte float.
    const std::size_t firstU = bytes.find("map1", firstPoint) + 4 + 8;
    struct Case {
        std::size_t at;
        std::string bytes;
        const char* message;
    };
    const double nan = std::nan(""), infinity = HUGE_VAL;
    const float floatNaN = std::nanf("");
    // Coordinates are 8 bytes each: firstPoint + 8 is vertex 0's y, and firstPoint + 48 is element
    // 6, which is x of vertex 2 (2 × 3 + 0).
    const Case cases[] = {
        {firstPoint + 8, std::string(reinterpret_cast<const char*>(&nan), 8),
         "vertex 0: position is not a finite number"},
        {firstPoint + 8 * 6, std::string(reinterpret_cast<const char*>(&infinity), 8),
         "vertex 2: position is not a finite number"},
        {firstU, std::string(reinterpret_cast<const char*>(&floatNaN), 4),
         "a UV is not a finite number"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so every file carries exactly one fault.
        std::string content = bytes;
        content.replace(c.at, c.bytes.size(), c.bytes);
        const std::string message = openFails(content);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    EXPECT_EQ(describeScene(), before);
}

TEST_F(BinarySceneFile, BadContentFailsAtItsChunk) {
    sceneSize = host_detail::Scene::instance().nodes().size();
    std::string content = bytes;
    const std::size_t at = content.find("skinCluster");
    ASSERT_NE(at, std::string::npos);
    // The new name has the same 11 letters, so no length or offset in the file shifts. Only the
    // type lookup can fail, and it is reported at its chunk.
    content.replace(at, 11, "skinClustex");
    const std::string message = openFails(content);
    EXPECT_NE(message.find("unknown node type \"skinClustex\""), std::string::npos) << message;
    EXPECT_EQ(describeScene(), before);
}

} // namespace
} // namespace scene_test
