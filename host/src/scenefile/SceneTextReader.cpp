/*
 * Parses the text form of a scene into a SceneDocument without touching the scene itself.
 * TextReader pulls one token at a time from a TextScanner, and run hands each statement, by its
 * first word, to requires, createNode, setAttr or connectAttr; each reads its arguments up to the
 * closing ';' and appends a record. A setAttr belongs to the node of the most recent createNode.
 * The first problem stops the read and leaves a line and message in error. Counts taken from the
 * file are checked against the text still unread before anything is sized from them.
 */
#include "SceneTextReader.h"

#include "MeshParts.h"
#include "TextScanner.h"

#include "../PrintableText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host_scenefile {

namespace {

// Bounds for skin weights: rows times columns may reach the larger of 1048576 cells and 64 cells
// per unread character, so with 1000 characters left the 1048576 floor applies.
constexpr std::size_t kMinWeightCells = std::size_t(1) << 20;
constexpr std::size_t kWeightCellsPerByte = 64;

// Type names whose values are read like untyped numbers, with the name kept in tupleType; the
// number count is not checked against the name here.
bool isTupleType(const std::string& name) {
    static const char* const names[] = {"double2", "double3", "double4", "float2",
                                        "float3",  "long2",   "long3",   "short2",
                                        "short3",  "int2",    "int3"};
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// Words accepted where a number is expected, giving 1 or 0; for any other word out is left
// untouched and false comes back.
bool booleanWord(std::string_view word, double& out) {
    if (word == "true" || word == "on" || word == "yes") {
        out = 1;
        return true;
    }
    if (word == "false" || word == "off" || word == "no") {
        out = 0;
        return true;
    }
    return false;
}

class TextReader {
public:
    // The document is reset here, so nothing from an earlier read into the same object survives.
    TextReader(std::string_view text, SceneDocument& document, ReadError& error)
        : scanner(text), document(document), error(error) {
        document = SceneDocument();
        document.format = SceneFormat::kText;
    }

    // A bare ';' is skipped, so empty statements are allowed; true comes back only when the
    // scanner reports the end of the text.
    bool run() {
        while (true) {
            if (!advance())
                return false;
            if (token.kind == TextToken::kEnd)
                return true;
            if (token.kind == TextToken::kSemicolon)
                continue;
            if (!statement())
                return false;
        }
    }

private:
    // The message takes the line of the current token, which is the token where the problem was
    // noticed.
    bool fail(const std::string& what) {
        error = {token.line, what};
        return false;
    }

    // A scanner failure fills error itself; callers only pass false upward.
    bool advance() { return scanner.next(token, error); }

    bool expect(TextToken::Kind kind, const char* what) {
        if (!advance())
            return false;
        if (token.kind != kind)
            return fail(std::string("expected ") + what + tokenDescription());
        return true;
    }

    std::string tokenDescription() const {
        if (token.kind == TextToken::kEnd)
            return " before the end of the file";
        return ", not " + host_detail::quotedText(token.raw, 40);
    }

    // Each handler ends by consuming the ';' itself, so run's next advance starts the following
    // statement.
    bool endOfStatement() {
        if (!advance())
            return false;
        if (token.kind != TextToken::kSemicolon)
            return fail("expected ';'" + tokenDescription());
        return true;
    }

    // command views the scanner's text; only these four words are statements, anything else fails.
    bool statement() {
        if (token.kind != TextToken::kWord)
            return fail("expected a command" + tokenDescription());
        const std::string_view command = token.raw;
        if (command == "requires")
        return requires();
        if (command == "createNode")
            return createNode();
        if (command == "setAttr")
            return setAttr();
        if (command == "connectAttr")
            return connectAttr();
        return fail("unknown statement " + host_detail::quotedText(command, 40));
    }

    // The recorded line is that of the word "requires", the token current on entry.
    bool requires() {
        Requirement requirement;
        requirement.location = token.line;
        if (!expect(TextToken::kString, "a plug-in name"))
            return false;
        requirement.plugin = token.text;
        if (!expect(TextToken::kString, "a plug-in version"))
            return false;
        requirement.version = token.text;
        document.requirements.push_back(std::move(requirement));
        return endOfStatement();
    }

    // -n and -p may come in either order and be repeated, a later one overwriting the earlier; the
    // parent is kept as a name and is not checked against earlier nodes here.
    bool createNode() {
        NodeRecord node;
        node.location = token.line;
        if (!expect(TextToken::kWord, "a node type"))
            return false;
        node.type = std::string(token.raw);
        while (true) {
            if (!advance())
                return false;
            if (token.kind == TextToken::kSemicolon)
                break;
            if (token.kind != TextToken::kFlag || (token.raw != "-n" && token.raw != "-p"))
                return fail("expected -n NAME or -p PARENT" + tokenDescription());
            std::string& target = token.raw == "-n" ? node.name : node.parent;
            if (!expect(TextToken::kString, "a node name"))
                return false;
            target = token.text;
        }
        // An empty parent is allowed (none), but a node without a name is refused.
        if (node.name.empty())
            return fail("createNode needs a name (-n)");
        document.nodes.push_back(std::move(node));
        return true;
    }

    // Both plugs are kept as the quoted text stands; no check is made against the nodes read so
    // far.
    bool connectAttr() {
        ConnectionRecord connection;
        connection.location = token.line;
        if (!expect(TextToken::kString, "a source plug"))
            return false;
        connection.source = token.text;
        if (!expect(TextToken::kString, "a destination plug"))
            return false;
        connection.destination = token.text;
        document.connections.push_back(std::move(connection));
        return endOfStatement();
    }

    // The token after the plug picks the form: -type followed by a type name, or otherwise the
    // first of a list of numbers.
    bool setAttr() {
        if (document.nodes.empty())
            return fail("setAttr before any createNode");
        AttributeRecord record;
        record.location = token.line;
        if (!expect(TextToken::kString, "a plug"))
            return false;
        record.plug = token.text;
        if (!advance())
            return false;
        bool ok = false;
        if (token.kind == TextToken::kFlag && token.raw == "-type") {
            if (!expect(TextToken::kString, "a type name"))
                return false;
            ok = typedValue(record);
        } else {
            ok = numbersUntilEnd(record);
        }
        if (!ok)
            return false;
        document.nodes.back().attributes.push_back(std::move(record));
        return true;
    }

    // Names not known here fall through to plug-in data, so an unrecognised type name is not an
    // error at this stage.
    bool typedValue(AttributeRecord& record) {
        const std::string type = token.text;
        if (isTupleType(type)) {
            record.tupleType = type;
            if (!advance())
                return false;
            return numbersUntilEnd(record);
        }
        if (type == "string") {
            record.kind = AttributeRecord::Kind::kString;
            if (!expect(TextToken::kString, "a string"))
                return false;
            record.text = token.text;
            return endOfStatement();
        }
        if (type == "matrix") {
            record.kind = AttributeRecord::Kind::kMatrix;
            if (!advance() || !numbersUntilEnd(record))
                return false;
            // Exactly 16 numbers: fewer or more is refused after the whole list has been read.
            if (record.numbers.size() != 16)
                return fail("a matrix takes 16 numbers");
            return true;
        }
        if (type == "mesh")
            return mesh(record);
        if (type == "skinWeights")
            return skinWeights(record);
        return pluginTokens(record, type);
    }

    // The current token is the first number (or the end of the statement).
    bool numbersUntilEnd(AttributeRecord& record) {
        // The loop ends only at ';'; the end of the file is neither a number nor a word, so it
        // fails here as "expected a number before the end of the file".
        while (token.kind != TextToken::kSemicolon) {
            double value = 0;
            if (token.kind == TextToken::kNumber)
                value = token.number;
            else if (token.kind != TextToken::kWord || !booleanWord(token.raw, value))
                return fail("expected a number" + tokenDescription());
            record.numbers.push_back(value);
            if (!advance())
                return false;
        }
        if (record.numbers.empty())
            return fail("setAttr needs a value");
        return true;
    }

    bool number(double& out) {
        if (!advance())
            return false;
        if (token.kind != TextToken::kNumber)
            return fail("expected a number" + tokenDescription());
        out = token.number;
        return true;
    }

    // A NaN fails both comparisons and so is refused; 2.5 passes the range but fails the floor
    // test.
    bool integer(long long low, long long high, long long& out) {
        double value = 0;
        if (!number(value))
            return false;
        if (!(value >= static_cast<double>(low) && value <= static_cast<double>(high)) ||
            std::floor(value) != value)
            return fail("expected a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + tokenDescription());
        out = static_cast<long long>(value);
        return true;
    }

    // A count of items of perItem numbers each; every number takes at least two characters,
    // so a count the rest of the file cannot hold is refused before anything is allocated.
    bool count(std::size_t perItem, std::size_t& out) {
        long long value = 0;
        if (!integer(0, std::numeric_limits<int>::max(), value))
            return false;
        // Example: with 100 characters unread the limit is 51, so a count of 20 points at 3
        // numbers each (60) is refused.
        if (static_cast<std::size_t>(value) * perItem > scanner.remaining() / 2 + 1)
            return fail("count " + std::to_string(value) + " is more than the file holds");
        out = static_cast<std::size_t>(value);
        return true;
    }

    template <typename T>
    bool numberList(std::size_t perItem, std::vector<T>& out) {
        std::size_t n = 0;
        if (!count(perItem, n))
            return false;
        // The list is sized from the checked count before any of its numbers is read.
        out.resize(n * perItem);
        for (T& value : out) {
            double number = 0;
            if (!this->number(number))
                return false;
            if constexpr (std::is_integral_v<T>) {
                // Integral targets must lie in the int range, unsigned ones from 0; a fraction is
                // refused.
                const double low = std::is_unsigned_v<T> ? 0.0 : std::numeric_limits<int>::min();
                if (!(number >= low && number <= std::numeric_limits<int>::max()) ||
                    std::floor(number) != number)
                    return fail("expected a whole number" + tokenDescription());
            }
            if constexpr (std::is_same_v<T, float>) {
                // Infinities and NaN fail this test, as does anything beyond single precision.
                if (!(std::fabs(number) <= std::numeric_limits<float>::max()))
                    return fail("expected a finite number within single precision" +
                                tokenDescription());
            }
            value = static_cast<T>(number);
        }
        return true;
    }

    bool mesh(AttributeRecord& record) {
        record.kind = AttributeRecord::Kind::kMesh;
        MeshParts parts;
        // Order in the text: points (three numbers each), face vertex counts, face vertex indices,
        // the UV set name, UV pairs, then the per face vertex UV indices.
        if (!numberList(3, parts.points) || !numberList(1, parts.counts) ||
            !numberList(1, parts.connects))
            return false;
        if (!expect(TextToken::kString, "a UV set name"))
            return false;
        parts.uvSetName = token.text;
        std::vector<float> uv;
        if (!numberList(2, uv) || !numberList(1, parts.faceVertexUVs))
            return false;
        // The pairs are split into separate u and v lists; numberList already guarantees an even
        // size.
        parts.u.resize(uv.size() / 2);
        parts.v.resize(uv.size() / 2);
        for (std::size_t i = 0; i < parts.u.size(); ++i) {
            parts.u[i] = uv[2 * i];
            parts.v[i] = uv[2 * i + 1];
        }
        // Taken before the ';' is read, so a problem found by buildMesh is reported at the line of
        // the last value.
        const std::size_t line = token.line;
        if (!endOfStatement())
            return false;
        std::string problem;
        if (!buildMesh(std::move(parts), record.mesh, problem)) {
            error = {line, problem};
            return false;
        }
        return true;
    }

    // Layout: the logical index list, the row count, then per row a vertex, how many elements
    // follow, and that many column and value pairs.
    bool skinWeights(AttributeRecord& record) {
        record.kind = AttributeRecord::Kind::kSkinWeights;
        auto weights = std::make_shared<SkinWeightsValue>();
        if (!numberList(1, weights->logicalIndices))
            return false;
        const unsigned int columns = weights->columns();
        std::size_t rows = 0;
        if (!count(2, rows))
            return false;
        // Rows are kept with a place for every column, while a row in the text lists only the
        // elements it has: the cells asked for are bounded by the text that is left.
        if (rows * columns > std::max(kMinWeightCells, kWeightCellsPerByte * scanner.remaining()))
            return fail(std::to_string(rows) + " rows of " + std::to_string(columns) +
                        " skin weight columns are more than the file holds");
        // Example: 3 columns take one 64 bit word per row; a row "5 2 0 0.5 2 0.25" sets bits 0
        // and 2 (word 5) and values 0.5, 0, 0.25.
        const unsigned int words = weights->wordsPerRow();
        weights->vertices.resize(rows);
        weights->bits.assign(rows * words, 0);
        weights->values.assign(rows * columns, 0.0);
        for (std::size_t row = 0; row < rows; ++row) {
            long long vertex = 0, present = 0;
            if (!integer(0, std::numeric_limits<int>::max(), vertex))
                return false;
            // Vertices must rise strictly, so a repeated vertex is refused as well.
            if (row > 0 && vertex <= weights->vertices[row - 1])
                return fail("skin weight rows are not in ascending vertex order");
            weights->vertices[row] = static_cast<unsigned int>(vertex);
            // A row may not claim more elements than there are columns.
            if (!integer(0, columns, present))
                return false;
            for (long long k = 0; k < present; ++k) {
                long long column = 0;
                double value = 0;
                if (!integer(0, static_cast<long long>(columns) - 1, column) || !number(value))
                    return false;
                // A column repeated within a row keeps its bit set and takes the later value.
                weights->bits[row * words + column / 64] |= std::uint64_t(1) << (column % 64);
                weights->values[row * columns + column] = value;
            }
        }
        record.skinWeights = std::move(weights);
        return endOfStatement();
    }

    // Tokens of a plug-in data type stay as they stand in the file, up to the ';'.
    bool pluginTokens(AttributeRecord& record, const std::string& type) {
        record.kind = AttributeRecord::Kind::kPluginData;
        record.plugin.typeName = type;
        record.plugin.hasTokens = true;
        // begin stays npos until the first token, so a statement with no tokens leaves tokens
        // empty while hasTokens is still true.
        std::size_t begin = std::string_view::npos, end = 0;
        while (true) {
            if (!advance())
                return false;
            if (token.kind == TextToken::kSemicolon)
                break;
            if (token.kind == TextToken::kEnd)
                return fail("expected ';' before the end of the file");
            if (begin == std::string_view::npos)
                begin = token.begin;
            end = token.begin + token.raw.size();
        }
        // The kept text runs from the first token's start to the last token's end, including
        // whatever lies between the tokens in the file.
        if (begin != std::string_view::npos)
            record.plugin.tokens = std::string(scanner.text(begin, end));
        return true;
    }

    TextScanner scanner;
    SceneDocument& document;
    ReadError& error;
    TextToken token;
};

} // namespace

// On a false return document keeps whatever was read before the failure, and error holds its line
// and message.
bool readSceneText(std::string_view text, SceneDocument& document, ReadError& error) {
    return TextReader(text, document, error).run();
}

} // namespace host_scenefile
