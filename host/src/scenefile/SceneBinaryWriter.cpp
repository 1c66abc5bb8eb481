/*
 * Serialises a SceneDocument into the binary form, in the order the reader expects: magic and
 * version, REQU chunks, each NODE followed by its ATTR chunks, CONN chunks, then an empty END.
 * ChunkScope writes a tag and a zero length, and its destructor patches in the real payload length
 * when the scope closes. A chunk's content must therefore be written while its ChunkScope is
 * alive. Each attribute kind is laid out to match the reader's per-kind parsing.
 */
#include "SceneBinaryWriter.h"

#include "BinaryCursor.h"
#include "MeshParts.h"
#include "SceneBinaryFormat.h"

namespace host_scenefile {

namespace {

// Payloads are written in place; the length is filled in once the payload is complete.
class ChunkScope {
public:
    ChunkScope(BinaryWriter& out, const char (&tag)[4]) : out(out) {
        out.bytes.append(tag, 4);
        // Remembers where the placeholder length sits so the destructor can overwrite it.
        lengthAt = out.bytes.size();
        out.put<std::uint64_t>(0);
    }
    ~ChunkScope() {
        // Counts the bytes after the 8-byte length field. For example, tag at 0, length at 4 to 11
        // and a 20-byte payload give a size of 32, and 32 - 4 - 8 = 20.
        std::uint64_t length = out.bytes.size() - lengthAt - sizeof(std::uint64_t);
        // The file is little-endian on every host; memcpy writes the length at an offset that may
        // not be aligned.
        if (!kLittleEndianHost)
            length = swapBytes(length);
        std::memcpy(&out.bytes[lengthAt], &length, sizeof length);
    }
    ChunkScope(const ChunkScope&) = delete;
    ChunkScope& operator=(const ChunkScope&) = delete;

private:
    BinaryWriter& out;
    std::size_t lengthAt;
};

void writeMesh(BinaryWriter& out, const host_detail::MeshGeometry& geometry) {
    const MeshView mesh = viewOf(geometry);
    // Stores a vertex count, not a number count; the reader multiplies it back by 3.
    out.put<std::uint64_t>(mesh.points->size() / 3);
    out.putArray(mesh.points->data(), mesh.points->size());
    out.putCounted(*mesh.counts);
    out.putCounted(*mesh.connects);
    out.putString(*mesh.uvSetName);
    // One count serves both u and v, which the reader reads with the same length, so u and v must
    // be equally long.
    out.put<std::uint64_t>(mesh.u->size());
    out.putArray(mesh.u->data(), mesh.u->size());
    out.putArray(mesh.v->data(), mesh.v->size());
    out.putCounted(*mesh.faceVertexUVs);
}

void writeSkinWeights(BinaryWriter& out, const SkinWeightsValue& weights) {
    out.putCounted(weights.logicalIndices);
    out.putCounted(weights.vertices);
    // Bits and values go without counts; the reader derives them from the vertex count and the
    // column count.
    out.putArray(weights.bits.data(), weights.bits.size());
    out.putArray(weights.values.data(), weights.values.size());
}

void writeAttribute(BinaryWriter& out, const AttributeRecord& record) {
    ChunkScope chunk(out, kAttributeTag);
    out.putString(record.plug);
    out.put<std::uint8_t>(static_cast<std::uint8_t>(record.kind));
    switch (record.kind) {
    case AttributeRecord::Kind::kNumbers:
        out.putString(record.tupleType);
        out.putCounted(record.numbers);
        break;
    case AttributeRecord::Kind::kString:
        out.putString(record.text);
        break;
    case AttributeRecord::Kind::kMatrix:
        // Exactly 16 numbers are written with no count, so a matrix record must hold at least 16.
        out.putArray(record.numbers.data(), 16);
        break;
    case AttributeRecord::Kind::kMesh:
        writeMesh(out, *record.mesh);
        break;
    case AttributeRecord::Kind::kPluginData:
        out.putString(record.plugin.typeName);
        out.put<std::uint64_t>(record.plugin.bytes.size());
        // Plug-in bytes go raw after their 64-bit length, as the reader's pluginData expects.
        out.bytes += record.plugin.bytes;
        break;
    case AttributeRecord::Kind::kSkinWeights:
        writeSkinWeights(out, *record.skinWeights);
        break;
    }
}

} // namespace

std::string writeSceneBinary(const SceneDocument& document) {
    BinaryWriter out;
    out.bytes.append(kBinaryMagic, sizeof kBinaryMagic);
    out.put<std::uint32_t>(kBinaryVersion);
    for (const Requirement& requirement : document.requirements) {
        ChunkScope chunk(out, kRequiresTag);
        out.putString(requirement.plugin);
        out.putString(requirement.version);
    }
    for (const NodeRecord& node : document.nodes) {
        {
            ChunkScope chunk(out, kNodeTag);
            out.putString(node.type);
            out.putString(node.name);
            out.putString(node.parent);
        }
        for (const AttributeRecord& attribute : node.attributes)
            writeAttribute(out, attribute);
    }
    for (const ConnectionRecord& connection : document.connections) {
        ChunkScope chunk(out, kConnectionTag);
        out.putString(connection.source);
        out.putString(connection.destination);
    }
    { ChunkScope chunk(out, kEndTag); }
    return std::move(out.bytes);
}

} // namespace host_scenefile
