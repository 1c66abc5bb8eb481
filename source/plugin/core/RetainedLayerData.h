#pragma once

// Stored layer data that was refused on loading (damaged, made for a mesh with another vertex
// count, or too large for the memory at hand), kept with its version so the next save writes it back byte for byte: a scene
// never loses layers just because this session could not apply them.
//
// Rule: the kept bytes are written back whenever the manager's tree holds no layer besides its
// root, so an edit that is undone again (an added layer, a transfer) loses nothing. While the
// tree holds layers, those are what gets saved. The kept bytes are dropped only when stored
// data loads into the manager.

#include "core/simpleBuffer.h"

#include <cstdint>
#include <utility>

struct RetainedLayerData {
    SimpleBuffer<char> bytes;
    std::int32_t version = 0;
    bool held = false;
    // The user was told that a layer built now replaces the kept bytes at the next save.
    bool warned = false;

    void keep(SimpleBuffer<char>&& raw, std::int32_t rawVersion) {
        bytes = std::move(raw);
        version = rawVersion;
        held = true;
        warned = false;
    }
    void clear() {
        bytes.release();
        version = 0;
        held = false;
        warned = false;
    }
};
