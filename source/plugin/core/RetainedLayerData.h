#pragma once

// Stored layer data that was refused on loading (damaged, or made for a mesh with another
// vertex count), kept with its version so the next save writes it back byte for byte: a scene
// never loses layers just because this session could not apply them.
//
// Rule: the kept bytes are written back as long as the manager holds no layer besides its
// root. Once the user builds layers, the manager is what gets saved and the kept bytes are
// dropped.

#include "core/simpleBuffer.h"

#include <cstdint>
#include <utility>

struct RetainedLayerData {
    SimpleBuffer<char> bytes;
    std::int32_t version = 0;
    bool held = false;

    void keep(SimpleBuffer<char>&& raw, std::int32_t rawVersion) {
        bytes = std::move(raw);
        version = rawVersion;
        held = true;
    }
    void copyFrom(const RetainedLayerData& other) {
        bytes.set(other.bytes);
        version = other.version;
        held = other.held;
    }
    void clear() {
        bytes.release();
        version = 0;
        held = false;
    }
};
