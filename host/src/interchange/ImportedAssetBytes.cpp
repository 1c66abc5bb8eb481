/*
 * Turns an ImportedAsset into a flat byte string and back again. Writer appends values as their
 * raw object bytes, and it writes arrays and strings as a 64-bit count followed by their contents.
 * Reader repeats the same calls, advancing an offset, and fails as soon as fewer bytes remain than
 * a read needs. appendAssetBytes writes nodes, meshes, skins and warnings in that order, and
 * readAssetBytes must read the same fields with the same types in the same order. The bytes are in
 * the machine's own layout and byte order, so the writing and reading processes must be built
 * alike.
 */
#include "ImportedAssetBytes.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace host_interchange {

namespace {

// Appends to the caller's string through a reference, so that string must outlive the Writer.
class Writer {
public:
    explicit Writer(std::string& bytes) : bytes(bytes) {}

    template <typename T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Copies the object's raw bytes in native byte order and layout.
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    template <typename T>
    void array(const std::vector<T>& values) {
        // The count prefix is always 64-bit, whatever the width of size_t, which is why Reader
        // reads a uint64_t.
        value(static_cast<std::uint64_t>(values.size()));
        // An empty vector's data() may be null, so the append is skipped.
        if (!values.empty())
            bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }
    void text(const std::string& s) {
        value(static_cast<std::uint64_t>(s.size()));
        bytes.append(s);
    }

private:
    std::string& bytes;
};

// Reads from the start of bytes, and at marks how far it has got. A failed read leaves at where it
// was.
class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes(bytes) {}

    template <typename T>
    bool value(T& v) {
        // at never exceeds size, so this subtraction cannot wrap. Comparing what remains, rather
        // than at + sizeof, also avoids overflow.
        if (bytes.size() - at < sizeof v)
            return false;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        at += sizeof v;
        return true;
    }
    // Counts are checked against the bytes left before anything is allocated.
    bool count(std::uint64_t& n, std::size_t elementSize) {
        // value(n) runs first and consumes the 8-byte count. The bound uses division so that n *
        // elementSize cannot overflow. For example, with 100 bytes left and elementSize 8, n may
        // be at most 12.
        return value(n) && n <= (bytes.size() - at) / elementSize;
    }
    template <typename T>
    bool array(std::vector<T>& values) {
        std::uint64_t n = 0;
        if (!count(n, sizeof(T)))
            return false;
        // n is already bounded by the bytes left, so a damaged count cannot request more memory
        // than the input holds.
        values.resize(n);
        if (n > 0)
            std::memcpy(values.data(), bytes.data() + at, n * sizeof(T));
        // n * sizeof(T) cannot overflow, because count kept n at or below remaining / sizeof(T).
        at += n * sizeof(T);
        return true;
    }
    bool text(std::string& s) {
        std::uint64_t n = 0;
        if (!count(n, 1))
            return false;
        s.assign(bytes.data() + at, n);
        at += n;
        return true;
    }
    // Leftover bytes after the last field make readAssetBytes fail.
    bool atEnd() const { return at == bytes.size(); }

private:
    const std::string& bytes;
    std::size_t at = 0;
};

// Each element takes at least this many bytes, which bounds the element counts.
constexpr std::size_t kMinNodeBytes = 8 + 4 + 16 * 8 + 1;
// A mesh is at least an 8-byte name length, a 4-byte node index and seven 8-byte array counts,
// which is 68 bytes.
constexpr std::size_t kMinMeshBytes = 8 + 4 + 7 * 8;
constexpr std::size_t kMinSkinBytes = 4 + 6 * 8;

} // namespace

// Appends to whatever bytes already holds and does not clear it.
void appendAssetBytes(const ImportedAsset& asset, std::string& bytes) {
    Writer out(bytes);
    out.value(static_cast<std::uint64_t>(asset.nodes.size()));
    for (const ImportedNode& node : asset.nodes) {
        out.text(node.name);
        // A negative parent, meaning the node has no parent, stays negative after narrowing to
        // int32.
        out.value(static_cast<std::int32_t>(node.parent));
        out.value(node.worldMatrix);
        // The bool is written as a single byte, 0 or 1. The reader rejects any other value.
        out.value(static_cast<std::uint8_t>(node.isJoint));
    }
    out.value(static_cast<std::uint64_t>(asset.meshes.size()));
    for (const ImportedMesh& mesh : asset.meshes) {
        out.text(mesh.name);
        out.value(static_cast<std::int32_t>(mesh.node));
        out.array(mesh.points);
        out.array(mesh.polygonCounts);
        out.array(mesh.polygonVertices);
        out.array(mesh.cornerU);
        out.array(mesh.cornerV);
        out.array(mesh.vertexU);
        out.array(mesh.vertexV);
    }
    out.value(static_cast<std::uint64_t>(asset.skins.size()));
    for (const ImportedSkin& skin : asset.skins) {
        out.value(static_cast<std::int32_t>(skin.mesh));
        out.array(skin.joints);
        out.array(skin.bindPreMatrices);
        out.array(skin.offsets);
        out.array(skin.influences);
        out.array(skin.weights);
    }
    out.value(static_cast<std::uint64_t>(asset.warnings.size()));
    for (const std::string& warning : asset.warnings)
        out.text(warning);
}

// Checks only the encoding. Whether parent, node, mesh and joint indices are in range is not
// checked here. On failure the asset may be left partly filled.
bool readAssetBytes(const std::string& bytes, ImportedAsset& asset) {
    // Starts from an empty asset, so nothing from the caller's earlier contents survives.
    asset = ImportedAsset();
    Reader in(bytes);
    std::uint64_t n = 0;
    // Each node takes at least 141 bytes: the name length, the parent, 16 doubles and the flag. A
    // count larger than the remaining bytes / 141 fails before anything is resized.
    if (!in.count(n, kMinNodeBytes))
        return false;
    asset.nodes.resize(n);
    for (ImportedNode& node : asset.nodes) {
        std::int32_t parent = 0;
        std::uint8_t isJoint = 0;
        // Any byte other than 0 or 1 marks damaged input.
        if (!in.text(node.name) || !in.value(parent) || !in.value(node.worldMatrix) ||
            !in.value(isJoint) || isJoint > 1)
            return false;
        node.parent = parent;
        node.isJoint = isJoint != 0;
    }
    if (!in.count(n, kMinMeshBytes))
        return false;
    asset.meshes.resize(n);
    for (ImportedMesh& mesh : asset.meshes) {
        std::int32_t node = 0;
        if (!in.text(mesh.name) || !in.value(node) || !in.array(mesh.points) ||
            !in.array(mesh.polygonCounts) || !in.array(mesh.polygonVertices) ||
            !in.array(mesh.cornerU) || !in.array(mesh.cornerV) || !in.array(mesh.vertexU) ||
            !in.array(mesh.vertexV))
            return false;
        mesh.node = node;
    }
    if (!in.count(n, kMinSkinBytes))
        return false;
    asset.skins.resize(n);
    for (ImportedSkin& skin : asset.skins) {
        std::int32_t mesh = 0;
        if (!in.value(mesh) || !in.array(skin.joints) || !in.array(skin.bindPreMatrices) ||
            !in.array(skin.offsets) || !in.array(skin.influences) || !in.array(skin.weights))
            return false;
        skin.mesh = mesh;
    }
    // Each warning needs at least its 8-byte length.
    if (!in.count(n, 8))
        return false;
    asset.warnings.resize(n);
    for (std::string& warning : asset.warnings) {
        if (!in.text(warning))
            return false;
    }
    // Bytes left over after the warnings mean the input is not exactly one asset.
    return in.atEnd();
}

} // namespace host_interchange
