/*
 * Splits a view update into its parts and checks every size along the way. An update starts with a
 * 12-byte header: the text VRDL, a version that must be 1, and the length of the JSON that
 * follows. Blocks come after the JSON. Each block has a 16-byte header (kind, object, item,
 * count), then a list of count row numbers for the "some" kinds only, then count payload entries.
 * Any shortfall is reported as a test failure instead of reading past the end.
 */
#pragma once

// Reads the view updates of ViewSync (layout in ViewSync.h) for the tests, checking every
// size as it goes.

#include "ViewSync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// rows is filled only for kSomePositions and kSomeColors. payloadBytes records how much payload
// was skipped; the payload itself is never read.
struct Block {
    std::uint32_t kind, object, item, count;
    std::vector<std::uint32_t> rows;
    std::size_t payloadBytes = 0;
};

struct Update {
    std::string json;
    std::vector<Block> blocks;
};

// 0, and a failure, past the end: a short update fails the test instead of reading beyond it.
std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Testing at > size first keeps size - at from wrapping around as an unsigned value.
    if (at > bytes.size() || bytes.size() - at < 4) {
        ADD_FAILURE() << "the update ends at " << bytes.size() << " bytes, before " << at + 4;
        return value;
    }
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

Update read(const std::string& bytes) {
    Update update;
    if (bytes.size() < 12) {
        ADD_FAILURE() << "an update of " << bytes.size() << " bytes has no header";
        return update;
    }
    EXPECT_EQ(bytes.substr(0, 4), "VRDL");
    EXPECT_EQ(u32At(bytes, 4), 1u);
    const std::uint32_t jsonBytes = u32At(bytes, 8);
    // The test requires the JSON length to be a multiple of 4.
    EXPECT_EQ(jsonBytes % 4, 0u);
    update.json = bytes.substr(12, jsonBytes);
    std::size_t at = 12 + jsonBytes;
    while (at < bytes.size()) {
        Block block;
        block.kind = u32At(bytes, at);
        block.object = u32At(bytes, at + 4);
        block.item = u32At(bytes, at + 8);
        block.count = u32At(bytes, at + 12);
        at += 16;
        const bool some =
            block.kind == host_serve::kSomePositions || block.kind == host_serve::kSomeColors;
        if (some) {
            // min(at, size) keeps the subtraction from wrapping when a block header already ran
            // past the end. A count of 2, for example, needs 8 bytes of row numbers.
            if (bytes.size() - std::min(at, bytes.size()) < std::size_t{4} * block.count) {
                ADD_FAILURE() << "block at " << at - 16 << " has fewer rows than its count";
                break;
            }
            for (std::uint32_t i = 0; i < block.count; ++i)
                block.rows.push_back(u32At(bytes, at + 4 * i));
            at += std::size_t{4} * block.count;
        }
        const bool positions =
            block.kind == host_serve::kAllPositions || block.kind == host_serve::kSomePositions;
        // Each position entry takes 12 bytes and every other kind takes 4. So kAllPositions with
        // count 100 skips 1200 bytes, and kItemIndices with count 3 skips 12.
        block.payloadBytes = std::size_t{block.count} * (positions ? 12 : 4);
        at += block.payloadBytes;
        update.blocks.push_back(block);
    }
    // The payload is only skipped, so landing exactly on the end is the one check that no payload
    // was cut short or padded.
    EXPECT_EQ(at, bytes.size());
    return update;
}

std::vector<std::uint32_t> kinds(const Update& update) {
    std::vector<std::uint32_t> out;
    for (const Block& block : update.blocks)
        out.push_back(block.kind);
    return out;
}

} // namespace
