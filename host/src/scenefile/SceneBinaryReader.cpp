/*
 * Reads the binary scene form into a fresh SceneDocument. It checks the magic and version, then
 * walks the file chunk by chunk, each bounded by its declared length, and hands each payload to a
 * reader chosen by its four-letter tag. One BinarySceneReader holds the byte cursor, the target
 * document and the error slot for the whole run. Any failure stores a byte offset and a message
 * and returns false, which ends the loop. ATTR chunks attach to the most recently read NODE, so
 * chunk order carries meaning, and reading succeeds only at an empty END chunk that is the file's
 * last bytes.
 */
#include "SceneBinaryReader.h"

#include "BinaryCursor.h"
#include "FiniteValues.h"
#include "MeshParts.h"
#include "SceneBinaryFormat.h"

#include "../PrintableText.h"

#include <algorithm>
#include <cmath>

namespace host_scenefile {

bool isSceneBinary(std::string_view bytes) {
    return bytes.size() >= sizeof kBinaryMagic &&
           std::memcmp(bytes.data(), kBinaryMagic, sizeof kBinaryMagic) == 0;
}

namespace {

bool sameTag(const char* a, const char (&b)[4]) {
    return std::memcmp(a, b, 4) == 0;
}

class BinarySceneReader {
public:
    // Resets the caller's document before reading, so anything it held before is lost even when
    // the read fails.
    BinarySceneReader(std::string_view bytes, SceneDocument& document, ReadError& error)
        : in(bytes), document(document), error(error) {
        document = SceneDocument();
        document.format = SceneFormat::kBinary;
    }

    bool run() {
        std::string_view magic;
        // A file shorter than the magic and a file with the wrong magic both report offset 0.
        if (!in.getBytes(sizeof kBinaryMagic, magic) || !isSceneBinary(magic))
            return fail(0, "not a binary scene (no magic)");
        std::uint32_t version = 0;
        if (!in.get(version))
            return fail(in.offset(), "file ends in the header");
        if (version != kBinaryVersion)
            return fail(sizeof kBinaryMagic, "unknown version " + std::to_string(version));
        while (true) {
            const std::size_t start = in.offset();
            std::string_view tag;
            std::uint64_t length = 0;
            if (!in.getBytes(4, tag) || !in.get(length))
                return fail(start, "file ends without an END chunk");
            // The length is checked against the bytes left before it is narrowed to size_t, so the
            // cast below cannot truncate a huge 64-bit length.
            if (length > in.remaining())
                return fail(start, "chunk length " + std::to_string(length) +
                                       " is more than the file holds");
            const std::size_t end = in.offset() + static_cast<std::size_t>(length);
            // With length 0, end equals the current offset, so the test holds only when no bytes
            // remain after END; trailing data after END is rejected.
            if (sameTag(tag.data(), kEndTag))
                return length == 0 && end == in.offset() + in.remaining()
                           ? true
                           : fail(start, "END chunk is not empty or not last");
            // Bounds the cursor at the chunk's end while its payload is read, so a value read past
            // the declared length fails as cut short instead of consuming the next chunk.
            in.setEnd(end);
            if (!chunk(tag.data(), start))
                return false;
            // A payload must be used up exactly; leftover bytes are an error rather than being
            // skipped.
            if (in.offset() != end)
                return fail(in.offset(), "chunk holds bytes it does not use");
            in.clearEnd();
        }
    }

private:
    // Always returns false, so callers can write "return fail(...)"; only the most recent failure
    // stays in error.
    bool fail(std::size_t offset, const std::string& what) {
        error = {offset, what};
        return false;
    }
    bool cutShort() { return fail(in.offset(), "chunk ends in the middle of a value"); }

    // Dispatches on the tag; REQU, NODE and CONN are read inline, while ATTR gets its own method
    // because its layout depends on the kind byte.
    bool chunk(const char* tag, std::size_t start) {
        if (sameTag(tag, kRequiresTag)) {
            Requirement requirement;
            requirement.location = start;
            if (!in.getString(requirement.plugin) || !in.getString(requirement.version))
                return cutShort();
            document.requirements.push_back(std::move(requirement));
            return true;
        }
        if (sameTag(tag, kNodeTag)) {
            NodeRecord node;
            node.location = start;
            if (!in.getString(node.type) || !in.getString(node.name) || !in.getString(node.parent))
                return cutShort();
            // Only the name is required; an empty type or parent string is accepted here.
            if (node.name.empty())
                return fail(start, "node without a name");
            document.nodes.push_back(std::move(node));
            return true;
        }
        if (sameTag(tag, kAttributeTag))
            return attribute(start);
        if (sameTag(tag, kConnectionTag)) {
            ConnectionRecord connection;
            connection.location = start;
            if (!in.getString(connection.source) || !in.getString(connection.destination))
                return cutShort();
            document.connections.push_back(std::move(connection));
            return true;
        }
        return fail(start, "unknown chunk " + host_detail::quotedText(std::string_view(tag, 4)));
    }

    bool attribute(std::size_t start) {
        // Values belong to the last NODE chunk read, so an ATTR chunk before any NODE has no
        // owner.
        if (document.nodes.empty())
            return fail(start, "attribute value before any node");
        AttributeRecord record;
        record.location = start;
        std::uint8_t kind = 0;
        if (!in.getString(record.plug) || !in.get(kind))
            return cutShort();
        // The raw byte is cast without a range check; values outside the known kinds fall through
        // to the default case below.
        record.kind = static_cast<AttributeRecord::Kind>(kind);
        bool ok = false;
        switch (record.kind) {
        case AttributeRecord::Kind::kNumbers:
            ok = in.getString(record.tupleType) && in.getCounted(record.numbers);
            break;
        case AttributeRecord::Kind::kString:
            ok = in.getString(record.text);
            break;
        case AttributeRecord::Kind::kMatrix:
            // A matrix is always 16 numbers, with no count stored.
            ok = in.getArray(16, record.numbers);
            break;
        case AttributeRecord::Kind::kMesh:
            // Mesh and skin-weight readers push the record and report their own errors, so they
            // bypass the shared finite check and push below.
            return mesh(record);
        case AttributeRecord::Kind::kPluginData:
            ok = pluginData(record);
            break;
        case AttributeRecord::Kind::kSkinWeights:
            return skinWeights(record);
        default:
            return fail(start, "unknown kind of value " + std::to_string(kind));
        }
        if (!ok)
            return cutShort();
        if (!hasOnlyFiniteNumbers(record))
            return fail(start, "a number is not finite");
        document.nodes.back().attributes.push_back(std::move(record));
        return true;
    }

    // The requested size is clamped to one more than the bytes left, so a huge stored length
    // neither overflows size_t nor allocates. For example, a length of 2^40 with 100 bytes left
    // asks for 101 bytes, fails, and is reported as cut short.
    bool pluginData(AttributeRecord& record) {
        std::uint64_t length = 0;
        std::string_view bytes;
        if (!in.getString(record.plugin.typeName) || !in.get(length) ||
            !in.getBytes(
                static_cast<std::size_t>(std::min<std::uint64_t>(length, in.remaining() + 1)),
                bytes))
            return false;
        record.plugin.hasBytes = true;
        record.plugin.bytes = std::string(bytes);
        return true;
    }

    bool mesh(AttributeRecord& record) {
        MeshParts parts;
        std::uint64_t vertices = 0, uvCount = 0;
        // Each vertex is three 8-byte numbers, so a count above remaining/24 cannot fit. Checking
        // it before multiplying by 3 keeps the product from overflowing. The UV count is bounded
        // the same way by remaining/8.
        if (!in.get(vertices) || vertices > in.remaining() / 24 ||
            !in.getArray(static_cast<std::size_t>(vertices) * 3, parts.points) ||
            !in.getCounted(parts.counts) || !in.getCounted(parts.connects) ||
            !in.getString(parts.uvSetName) || !in.get(uvCount) || uvCount > in.remaining() / 8 ||
            !in.getArray(static_cast<std::size_t>(uvCount), parts.u) ||
            !in.getArray(static_cast<std::size_t>(uvCount), parts.v) ||
            !in.getCounted(parts.faceVertexUVs))
            return cutShort();
        std::string problem;
        record.kind = AttributeRecord::Kind::kMesh;
        // A mesh that reads fully but does not form a valid mesh is reported at the chunk's start
        // offset.
        if (!buildMesh(std::move(parts), record.mesh, problem))
            return fail(record.location, problem);
        document.nodes.back().attributes.push_back(std::move(record));
        return true;
    }

    bool skinWeights(AttributeRecord& record) {
        auto weights = std::make_shared<SkinWeightsValue>();
        if (!in.getCounted(weights->logicalIndices) || !in.getCounted(weights->vertices))
            return cutShort();
        const std::size_t rows = weights->vertices.size();
        const std::size_t columns = weights->columns();
        // Each row needs words and values; checked against the bytes left before allocating.
        const std::size_t rowBytes = weights->wordsPerRow() * 8 + columns * 8;
        // rowBytes is zero only when there are no columns, and skipping the check then avoids
        // dividing by zero.
        if (rowBytes != 0 && rows > in.remaining() / rowBytes)
            return cutShort();
        if (!in.getArray(rows * weights->wordsPerRow(), weights->bits) ||
            !in.getArray(rows * columns, weights->values))
            return cutShort();
        // Vertices must be strictly ascending, so a duplicated vertex is rejected too.
        for (std::size_t row = 1; row < rows; ++row) {
            if (weights->vertices[row] <= weights->vertices[row - 1])
                return fail(record.location, "skin weight rows are not in ascending vertex order");
        }
        if (!validColumnBits(*weights))
            return fail(record.location, "skin weight bits name columns that do not exist");
        if (!std::all_of(weights->values.begin(), weights->values.end(),
                         [](double value) { return std::isfinite(value); }))
            return fail(record.location, "a skin weight is not a finite number");
        record.kind = AttributeRecord::Kind::kSkinWeights;
        record.skinWeights = std::move(weights);
        document.nodes.back().attributes.push_back(std::move(record));
        return true;
    }

    // Only the last word of a row can have bits with no column. Its bits from columns%64 upward
    // must be clear. For example, 70 columns gives 70%64 = 6, so unused masks bits 6 to 63. A
    // multiple of 64, including zero, leaves no unused bits.
    static bool validColumnBits(const SkinWeightsValue& weights) {
        const unsigned int columns = weights.columns();
        const unsigned int words = weights.wordsPerRow();
        if (columns % 64 == 0)
            return true;
        const std::uint64_t unused = ~((std::uint64_t(1) << (columns % 64)) - 1);
        for (std::size_t row = 0; row < weights.vertices.size(); ++row) {
            if ((weights.bits[row * words + words - 1] & unused) != 0)
                return false;
        }
        return true;
    }

    BinaryReader in;
    SceneDocument& document;
    ReadError& error;
};

} // namespace

// The reader object lives only for this call; the result and any error are left in the caller's
// document and error.
bool readSceneBinary(std::string_view bytes, SceneDocument& document, ReadError& error) {
    return BinarySceneReader(bytes, document, error).run();
}

} // namespace host_scenefile
