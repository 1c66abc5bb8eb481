/*
 * Turns a SceneDocument into the text form that SceneTextReader reads: a fixed header line, the
 * requires statements, then each node's createNode followed by its own setAttr statements, and
 * last the connectAttr statements. All output is appended to one TextOut string, with numbers
 * written by std::to_chars and strings quoted with escapes. writeAttribute picks one writer per
 * record kind, and the mesh and skin-weight kinds use the bulk forms. Each setAttr must follow the
 * createNode of its node, and connections come after every node they could name.
 */
#include "SceneTextWriter.h"

#include "MeshParts.h"

#include <charconv>

namespace host_scenefile {

namespace {

// Numbers in the shortest text that reads back as the same double.
class TextOut {
public:
    // The whole scene is built in this one string, which writeSceneText moves out at the end.
    std::string text;

    TextOut& raw(const std::string& s) {
        text += s;
        return *this;
    }
    TextOut& raw(const char* s) {
        text += s;
        return *this;
    }
    // std::to_chars with no format or precision gives the shortest text that reads back as the
    // same value, and 32 bytes is more than that text ever takes.
    TextOut& number(double value) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, result.ptr);
        return *this;
    }
    TextOut& number(float value) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, result.ptr);
        return *this;
    }
    // 24 bytes holds any 64-bit integer with its sign, which is at most 20 characters.
    TextOut& integer(long long value) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, result.ptr);
        return *this;
    }
    TextOut& integer(std::size_t value) {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        text.append(buffer, result.ptr);
        return *this;
    }
    // Only quote, backslash, newline and tab are escaped; the scanner reads \n and \t back and any
    // other escaped character as itself. A raw newline would end the string for the scanner, which
    // is why it must be escaped.
    TextOut& quoted(const std::string& value) {
        text += '"';
        for (const char c : value) {
            switch (c) {
            case '"':
                text += "\\\"";
                break;
            case '\\':
                text += "\\\\";
                break;
            case '\n':
                text += "\\n";
                break;
            case '\t':
                text += "\\t";
                break;
            default:
                text += c;
            }
        }
        text += '"';
        return *this;
    }
    TextOut& space() {
        text += ' ';
        return *this;
    }
};

void writeNumbers(TextOut& out, const AttributeRecord& record) {
    out.raw("\tsetAttr ").quoted(record.plug);
    if (!record.tupleType.empty())
        out.raw(" -type ").quoted(record.tupleType);
    for (std::size_t i = 0; i < record.numbers.size(); ++i) {
        // Long runs wrap, so that no line gets huge.
        out.raw(i % 16 == 15 ? "\n\t\t" : " ").number(record.numbers[i]);
    }
    out.raw(";\n");
}

// Writes the count, then the values, each cast to long long. Index 0 always starts a new line, so
// with perLine 32 and 70 values the lines hold 32, 32 and 6.
template <typename T>
void writeList(TextOut& out, const std::vector<T>& values, std::size_t perLine) {
    out.space().integer(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        out.raw(i % perLine == 0 ? "\n\t\t" : " ");
        out.integer(static_cast<long long>(values[i]));
    }
}

// Field order is the one the reader expects: vertex count and one x y z line per vertex, face
// counts, connects, the UV set name, the UV count with u v pairs eight to a line, and the
// face-vertex UV indices.
void writeMesh(TextOut& out, const AttributeRecord& record) {
    const MeshView mesh = viewOf(*record.mesh);
    out.raw("\tsetAttr ").quoted(record.plug).raw(" -type \"mesh\"");
    out.space().integer(mesh.points->size() / 3);
    const std::vector<double>& points = *mesh.points;
    for (std::size_t i = 0; i < points.size(); i += 3)
        out.raw("\n\t\t")
            .number(points[i])
            .space()
            .number(points[i + 1])
            .space()
            .number(points[i + 2]);
    writeList(out, *mesh.counts, 32);
    writeList(out, *mesh.connects, 32);
    out.space().quoted(*mesh.uvSetName).space().integer(mesh.u->size());
    // v is indexed with u's indices, so it needs at least as many entries as u.
    for (std::size_t i = 0; i < mesh.u->size(); ++i)
        out.raw(i % 8 == 0 ? "\n\t\t" : " ").number((*mesh.u)[i]).space().number((*mesh.v)[i]);
    writeList(out, *mesh.faceVertexUVs, 32);
    out.raw(";\n");
}

// Writes the column count, the logical indices, the row count, then for each row the vertex, the
// number of present columns, and a column and weight for each of them. For example, 3 columns with
// only columns 0 and 2 present in a row gives "vertex 2 0 w0 2 w2".
void writeSkinWeights(TextOut& out, const AttributeRecord& record) {
    const SkinWeightsValue& weights = *record.skinWeights;
    out.raw("\tsetAttr ").quoted(record.plug).raw(" -type \"skinWeights\"");
    out.space().integer(static_cast<std::size_t>(weights.columns()));
    for (unsigned int logical : weights.logicalIndices)
        out.space().integer(static_cast<std::size_t>(logical));
    out.space().integer(weights.vertices.size());
    const unsigned int columns = weights.columns();
    for (std::size_t row = 0; row < weights.vertices.size(); ++row) {
        // The count must come before its pairs, so the row is scanned twice: once to count and
        // once to write.
        unsigned int present = 0;
        for (unsigned int c = 0; c < columns; ++c)
            present += weights.has(row, c) ? 1 : 0;
        out.raw("\n\t\t")
            .integer(static_cast<std::size_t>(weights.vertices[row]))
            .space()
            .integer(static_cast<std::size_t>(present));
        // Weights are stored row-major with one slot per column, so a row's first weight is at row
        // * columns.
        const double* values = &weights.values[row * columns];
        for (unsigned int c = 0; c < columns; ++c) {
            if (weights.has(row, c))
                out.space().integer(static_cast<std::size_t>(c)).space().number(values[c]);
        }
    }
    out.raw(";\n");
}

void writeAttribute(TextOut& out, const AttributeRecord& record) {
    switch (record.kind) {
    case AttributeRecord::Kind::kNumbers:
        writeNumbers(out, record);
        return;
    case AttributeRecord::Kind::kString:
        out.raw("\tsetAttr ").quoted(record.plug).raw(" -type \"string\" ").quoted(record.text);
        out.raw(";\n");
        return;
    case AttributeRecord::Kind::kMatrix:
        out.raw("\tsetAttr ").quoted(record.plug).raw(" -type \"matrix\"");
        for (double value : record.numbers)
            out.space().number(value);
        out.raw(";\n");
        return;
    case AttributeRecord::Kind::kMesh:
        writeMesh(out, record);
        return;
    case AttributeRecord::Kind::kSkinWeights:
        writeSkinWeights(out, record);
        return;
    // Plugin tokens are written raw, unquoted, just as they are stored.
    case AttributeRecord::Kind::kPluginData:
        out.raw("\tsetAttr ").quoted(record.plug).raw(" -type ").quoted(record.plugin.typeName);
        if (!record.plugin.tokens.empty())
            out.space().raw(record.plugin.tokens);
        out.raw(";\n");
        return;
    }
}

} // namespace

// Nodes keep document order, and a node's parent is named by -p only when it is set.
std::string writeSceneText(const SceneDocument& document) {
    TextOut out;
    // No file name or time in the header: the same scene always gives the same bytes.
    out.raw("//vrdl2 scene, text form 1\n");
    for (const Requirement& requirement : document.requirements)
        out.raw("requires ")
            .quoted(requirement.plugin)
            .space()
            .quoted(requirement.version)
            .raw(";\n");
    for (const NodeRecord& node : document.nodes) {
        // The node type is written as a bare word, while names are quoted.
        out.raw("createNode ").raw(node.type).raw(" -n ").quoted(node.name);
        if (!node.parent.empty())
            out.raw(" -p ").quoted(node.parent);
        out.raw(";\n");
        for (const AttributeRecord& attribute : node.attributes)
            writeAttribute(out, attribute);
    }
    for (const ConnectionRecord& connection : document.connections)
        out.raw("connectAttr ")
            .quoted(connection.source)
            .space()
            .quoted(connection.destination)
            .raw(";\n");
    // Moving out avoids copying a text that may hold millions of numbers.
    return std::move(out.text);
}

} // namespace host_scenefile
