#pragma once

// A scene file's content, independent of its form: the plug-ins it needs, its nodes with the
// values they hold, and the connections between them. Files are read into a document first
// (so that a malformed file is found before the scene changes) and written from one, so both
// forms carry exactly the same content.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host_detail {
class MeshGeometry;
}

namespace host_scenefile {

enum class SceneFormat { kText, kBinary };

// A value of a plug-in data type as the file holds it. It stays in the form it came in
// (tokens or bytes): the two cannot be converted into each other without the data type.
struct PluginDataValue {
    std::string typeName;
    bool hasTokens = false;
    std::string tokens; // text form: the tokens as they stand in the file
    bool hasBytes = false;
    std::string bytes; // binary form
};

// A skin cluster's weight lists in bulk: the existing rows and, per row, one value and one
// existence bit per column (a column per logical influence index).
struct SkinWeightsValue {
    std::vector<unsigned int> logicalIndices; // of each column
    std::vector<unsigned int> vertices;       // existing rows, ascending
    std::vector<std::uint64_t> bits;          // wordsPerRow() per row
    std::vector<double> values;               // columns() per row, 0 where no element exists

    unsigned int columns() const { return static_cast<unsigned int>(logicalIndices.size()); }
    unsigned int wordsPerRow() const { return (columns() + 63) / 64; }
    bool has(std::size_t row, unsigned int column) const {
        return (bits[row * wordsPerRow() + column / 64] >> (column % 64) & 1u) != 0;
    }
};

struct AttributeRecord {
    enum class Kind : std::uint8_t {
        kNumbers = 1, // one number per numeric leaf: a value, a compound's children, a range
        kString = 2,
        kMatrix = 3,
        kMesh = 4,
        kPluginData = 5,
        kSkinWeights = 6,
    };
    Kind kind = Kind::kNumbers;
    // The plug below the node: ".t", ".wl[3].w[0]", ".bw[0:99]" (a range of elements).
    std::string plug;
    // kNumbers: how the text form names a tuple ("double3"), empty for single numbers.
    std::string tupleType;
    std::vector<double> numbers; // kNumbers, kMatrix (16, row by row)
    std::string text;            // kString
    std::shared_ptr<host_detail::MeshGeometry> mesh;
    PluginDataValue plugin;
    std::shared_ptr<const SkinWeightsValue> skinWeights;
    std::size_t location = 0; // line or byte offset, for messages
};

struct NodeRecord {
    std::string type;
    std::string name;
    std::string parent; // empty: below the world (DAG nodes) or none
    std::vector<AttributeRecord> attributes;
    std::size_t location = 0;
};

struct ConnectionRecord {
    std::string source; // "node.plug"
    std::string destination;
    std::size_t location = 0;
};

struct Requirement {
    std::string plugin;
    std::string version;
    std::size_t location = 0;
};

struct SceneDocument {
    SceneFormat format = SceneFormat::kText;
    std::vector<Requirement> requirements;
    std::vector<NodeRecord> nodes;
    std::vector<ConnectionRecord> connections;
};

// "PATH line N: " or "PATH offset N: ", the prefix of a message about a place in a file.
std::string locationPrefix(const std::string& path, SceneFormat format, std::size_t location);

} // namespace host_scenefile
