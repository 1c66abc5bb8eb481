/*
 * Encodes a view snapshot as one binary update for the page: a JSON header with the serials,
 * camera, redraw, matrices and vertex counts, then blocks of positions, colours and indices.
 * ViewSync::update keeps the objects it last sent, keyed by object key, and compares each new
 * object with its predecessor. Arrays whose held buffer or geometry is unchanged are moved over
 * unread, and changed rows go as a sparse block when that is smaller. The new objects then replace
 * the remembered set. fullViewJson builds a plain-JSON view without reading or changing that
 * state.
 */
#include "ViewSync.h"

#include "JsonText.h"
#include "script/output.h"
#include "viewport/ViewDrawJson.h"

#include <cstring>
#include <set>

namespace host_serve {

namespace {

// Writes the least significant byte first whatever the host order, so 5 becomes bytes 05 00 00 00.
void appendU32(std::string& out, std::uint32_t value) {
    unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

template <typename T>
void appendArray(std::string& out, const T* values, std::size_t count) {
    // Little-endian hosts only (the project builds for x86-64 and arm64 Linux).
    out.append(reinterpret_cast<const char*>(values), count * sizeof(T));
}

// Every block begins with these four words: kind, object index, item index and element count.
void appendHeader(std::string& out, BlockKind kind, std::size_t object, std::size_t item,
                  std::size_t count) {
    appendU32(out, kind);
    appendU32(out, static_cast<std::uint32_t>(object));
    appendU32(out, static_cast<std::uint32_t>(item));
    appendU32(out, static_cast<std::uint32_t>(count));
}

// Rows of `width` values that differ between before and now (same length).
template <typename T>
std::vector<std::uint32_t> changedRows(const std::vector<T>& before, const std::vector<T>& now,
                                       std::size_t width) {
    std::vector<std::uint32_t> rows;
    // Trailing values that do not fill a whole row are ignored.
    const std::size_t count = now.size() / width;
    const T* a = before.data();
    const T* b = now.data();
    for (std::size_t row = 0; row < count; ++row) {
        // Rows are compared as raw bytes, so for floats -0 against 0 counts as a change, and
        // identical NaN bit patterns count as equal.
        if (std::memcmp(a + row * width, b + row * width, width * sizeof(T)) != 0)
            rows.push_back(static_cast<std::uint32_t>(row));
    }
    return rows;
}

// All rows, or the changed rows with their indices when that is fewer bytes; nothing when
// nothing changed. A first send (no previous) is always all rows.
template <typename T>
void appendRows(std::string& out, BlockKind all, BlockKind some, std::size_t object,
                const std::vector<T>* before, const std::vector<T>& now, std::size_t width) {
    const std::size_t count = now.size() / width;
    // A previous array of another length, for example after the topology changes, falls through to
    // a full send.
    if (before != nullptr && before->size() == now.size()) {
        const std::vector<std::uint32_t> rows = changedRows(*before, now, width);
        if (rows.empty())
            return;
        const std::size_t rowBytes = width * sizeof(T);
        // Each sparse row costs its values plus a 4-byte index. For 1000 positions the full array
        // is 12000 bytes; 10 changed rows cost 160 bytes and go sparse, while 800 rows would cost
        // 12800 bytes, so the full array is sent instead.
        if (rows.size() * (rowBytes + 4) < count * rowBytes) {
            appendHeader(out, some, object, 0, rows.size());
            appendArray(out, rows.data(), rows.size());
            for (const std::uint32_t row : rows)
                appendArray(out, now.data() + std::size_t{row} * width, width);
            return;
        }
    }
    // The item field is 0 for position and colour blocks; only index blocks use it.
    appendHeader(out, all, object, 0, count);
    appendArray(out, now.data(), now.size());
}

// Arrays read from the same held buffer as last time are taken over unread and unsent.
void appendPositions(std::string& out, std::size_t index, ViewObject& now, ViewObject* before) {
    // The remembered array is moved rather than copied, which empties the previous object; that is
    // harmless because the previous map is replaced after this update.
    if (now.fromStreams && before != nullptr && before->fromStreams &&
        sameBuffer(now.positionStream.data, before->positionStream.data)) {
        now.positions = std::move(before->positions);
        return;
    }
    // For a mesh object readPositions does nothing, because readMesh has already filled the
    // positions.
    readPositions(now);
    appendRows(out, kAllPositions, kSomePositions, index,
               before != nullptr ? &before->positions : nullptr, now.positions, 3);
}

void appendColors(std::string& out, std::size_t index, ViewObject& now, ViewObject* before) {
    if (!now.hasColors)
        return;
    // Checking hadColors keeps an object whose previous version had no colours from being diffed
    // against an empty array; such an object gets the full colour block.
    const bool hadColors = before != nullptr && before->hasColors;
    if (now.fromStreams && hadColors && before->fromStreams &&
        sameBuffer(now.colorStream.data, before->colorStream.data)) {
        now.colors = std::move(before->colors);
        return;
    }
    readColors(now);
    appendRows(out, kAllColors, kSomeColors, index, hadColors ? &before->colors : nullptr,
               now.colors, 4);
}

ItemIndices* findItem(ViewObject& object, const std::string& name) {
    for (ItemIndices& item : object.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

void appendIndices(std::string& out, std::size_t index, ViewObject& now, ViewObject* before) {
    for (std::size_t i = 0; i < now.items.size(); ++i) {
        ItemIndices& item = now.items[i];
        if (!item.present)
            continue;
        // Items are matched by name, not by position, so a reordered item list still finds its
        // previous indices.
        ItemIndices* old = before != nullptr ? findItem(*before, item.name) : nullptr;
        if (old != nullptr && old->present && item.fromBuffer && old->fromBuffer &&
            sameBuffer(item.buffer, old->buffer)) {
            item.indices = std::move(old->indices);
            continue;
        }
        readIndices(item);
        // Indices that read equal to the previous ones are not sent, which also covers meshes
        // re-read with the same triangles.
        if (old != nullptr && old->present && old->indices == item.indices)
            continue;
        // The block's item field is i, the item's position in now.items.
        appendHeader(out, kItemIndices, index, i, item.indices.size());
        appendArray(out, item.indices.data(), item.indices.size());
    }
}

void appendObject(std::string& out, std::size_t index, ViewObject& now, ViewObject* before) {
    if (now.fromMesh) {
        // A mesh showing the same held geometry as last time takes over its positions and
        // triangles unread and sends nothing. Meshes never have colours, so returning early skips
        // no colour block.
        if (before != nullptr && before->fromMesh && now.meshSource != nullptr &&
            now.meshSource == before->meshSource) {
            now.positions = std::move(before->positions);
            now.items.front().indices = std::move(before->items.front().indices);
            return;
        }
        // Otherwise the mesh is read here, and appendPositions and appendIndices then send only
        // what differs from the remembered arrays.
        readMesh(now);
    }
    appendPositions(out, index, now, before);
    appendColors(out, index, now, before);
    appendIndices(out, index, now, before);
}

// A JSON list of count numbers.
template <typename T>
void appendNumbers(std::string& out, const T* values, std::size_t count) {
    out += '[';
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            out += ", ";
        host_detail::appendJsonNumber(out, values[k]);
    }
    out += ']';
}

void appendVector(std::string& out, const double* values) {
    appendNumbers(out, values, 3);
}

std::string cameraJson(const ViewCameraState& camera) {
    std::string out = "{\"eye\": ";
    appendVector(out, camera.eye);
    out += ", \"right\": ";
    appendVector(out, camera.right);
    out += ", \"up\": ";
    appendVector(out, camera.up);
    out += ", \"forward\": ";
    appendVector(out, camera.forward);
    out += ", \"center\": ";
    appendVector(out, camera.center);
    out += ", \"fov\": ";
    host_detail::appendJsonNumber(out, camera.fov);
    out += ", \"near\": ";
    host_detail::appendJsonNumber(out, camera.nearClip);
    out += ", \"far\": ";
    host_detail::appendJsonNumber(out, camera.farClip);
    return out + ", \"width\": " + std::to_string(camera.width) +
           ", \"height\": " + std::to_string(camera.height) + "}";
}

std::size_t vertexCountOf(const ViewObject& object) {
    // Buffer-backed and mesh-backed objects report the count recorded at snapshot time, because
    // the JSON is built before their positions are read; other objects derive the count from their
    // positions.
    return object.fromStreams || object.fromMesh ? object.vertexCount : object.positions.size() / 3;
}

std::string updateJson(unsigned long base, unsigned long serial, bool full,
                       const ViewSnapshot& snapshot, const std::string& runJson) {
    std::string out =
        "{\"serial\": " + std::to_string(serial) + ", \"base\": " + std::to_string(base) +
        ", \"full\": " + (full ? "true" : "false") +
        ", \"run\": " + (runJson.empty() ? std::string("null") : runJson) +
        ", \"camera\": " + cameraJson(snapshot.camera) +
        ", \"redraw\": " + host_viewport::redrawJson(snapshot.redraw) + ", \"meshes\": [";
    for (std::size_t i = 0; i < snapshot.meshPaths.size(); ++i)
        out += (i > 0 ? ", " : "") + std::string("{\"path\": ") +
               host_detail::jsonQuoted(snapshot.meshPaths[i]) + "}";
    out += "], \"matrices\": [";
    for (std::size_t i = 0; i < snapshot.objects.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendNumbers(out, snapshot.objects[i].worldMatrix.data(), 16);
    }
    out += "], \"vertices\": [";
    for (std::size_t i = 0; i < snapshot.objects.size(); ++i)
        out += (i > 0 ? ", " : "") + std::to_string(vertexCountOf(snapshot.objects[i]));
    return out + "]}";
}

} // namespace

std::string ViewSync::update(unsigned long base, ViewSnapshot snapshot,
                             const std::string& runJson) {
    // Any base other than the last serial, including 0, drops the remembered objects so that every
    // array goes in full. With current at 7, base 7 gives a delta numbered 8, while base 5 gives a
    // full update numbered 8.
    const bool full = base == 0 || base != current;
    if (full)
        sent.clear();
    ++current;
    std::string json = updateJson(base, current, full, snapshot, runJson);
    // Space padding keeps the JSON valid, and since the prefix is 12 bytes it aligns the first
    // block to 4 bytes.
    while (json.size() % 4 != 0)
        json += ' ';
    std::string out = "VRDL";
    appendU32(out, 1);
    appendU32(out, static_cast<std::uint32_t>(json.size()));
    out += json;
    // A fresh map means that objects missing from this snapshot are forgotten; when two objects
    // share a key, the later one is kept.
    std::map<std::string, ViewObject> next;
    for (std::size_t i = 0; i < snapshot.objects.size(); ++i) {
        ViewObject& object = snapshot.objects[i];
        auto before = sent.find(object.key);
        // The object index is the object's position in snapshot.objects, the same order as the
        // JSON's matrices and vertices.
        appendObject(out, i, object, before != sent.end() ? &before->second : nullptr);
        next[object.key] = std::move(object);
    }
    sent = std::move(next);
    return out;
}

std::string fullViewJson() {
    ViewSnapshot snapshot = takeViewSnapshot();
    // The redraw is taken from the viewport again rather than from the snapshot, whose shapes had
    // their streams moved out, so this JSON carries the streams and indices.
    std::string out = "{\"redraw\": " +
                      host_viewport::redrawJson(host_viewport::Viewport::instance().lastRedraw()) +
                      ", \"meshes\": [";
    for (std::size_t i = 0; i < snapshot.meshPaths.size(); ++i) {
        // The first meshPaths.size() objects are the meshes, so index i reaches the mesh for path
        // i.
        ViewObject& mesh = snapshot.objects[i];
        readMesh(mesh);
        out += (i > 0 ? ", " : "") + std::string("{\"path\": ") +
               host_detail::jsonQuoted(snapshot.meshPaths[i]) + ", \"worldMatrix\": ";
        appendNumbers(out, mesh.worldMatrix.data(), 16);
        out += ", \"positions\": ";
        appendNumbers(out, mesh.positions.data(), mesh.positions.size());
        out += ", \"triangles\": [";
        const std::vector<std::uint32_t>& triangles = mesh.items.front().indices;
        for (std::size_t k = 0; k < triangles.size(); ++k)
            out += (k > 0 ? ", " : "") + std::to_string(triangles[k]);
        out += "]}";
    }
    return out + "]}";
}

} // namespace host_serve
