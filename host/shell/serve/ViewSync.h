#pragma once

// Keeps the page's copy of the view up to date with few bytes. The sync remembers what it
// last sent (positions, RGBA8 colours and index buffers per object) under a serial number; an
// update against that serial sends only what changed since: the rows of colours or positions
// that differ (their indices and values, or the whole array when that is smaller) and index
// buffers that differ. An update against any other serial (0 for a first load, or a page that
// missed updates taken by another page) sends everything.
//
// Update layout (little-endian, every part a multiple of 4 bytes):
//   "VRDL", u32 format (1), u32 JSON byte count, the JSON (padded with spaces), then blocks:
//   u32 kind, u32 object, u32 item, u32 count, payload
//     kind 1 all positions:  count vertices, f32[3 * count]
//     kind 2 some positions: count rows, u32 row[count], f32[3 * count]
//     kind 3 all colours:    count vertices, u8[4 * count]
//     kind 4 some colours:   count rows, u32 row[count], u8[4 * count]
//     kind 5 indices of item `item`: count indices, u32[count]
//   The JSON: {"serial", "base", "full", "run" (the script's output or null), "camera"
//   (ViewCameraState: eye, right, up, forward, center, fov, near, far, width, height), "redraw" (as
//   viewDraw -q, shapes without streams and indices), "meshes": [{"path"}], "matrices":
//   [16 numbers per object], "vertices": [count per object]}. Objects are the meshes, then
//   the redraw's shapes.

#include "ViewSnapshot.h"

#include <cstdint>
#include <map>
#include <string>

namespace host_serve {

enum BlockKind : std::uint32_t {
    kAllPositions = 1,
    kSomePositions = 2,
    kAllColors = 3,
    kSomeColors = 4,
    kItemIndices = 5,
};

class ViewSync {
public:
    // The update from base to the snapshot; remembers the snapshot under a new serial.
    // runJson is put under "run" as it is (a JSON value, or empty for null).
    std::string update(unsigned long base, ViewSnapshot snapshot, const std::string& runJson);
    unsigned long serial() const { return current; }

private:
    std::map<std::string, ViewObject> sent;
    unsigned long current = 0;
};

// The view as JSON: {"redraw": as viewDraw -q (shapes with their streams and indices),
// "meshes": [{"path", "worldMatrix", "positions": [x, y, z, ...] (object space),
// "triangles": [...]}]}. Does not touch any sync.
std::string fullViewJson();

} // namespace host_serve
