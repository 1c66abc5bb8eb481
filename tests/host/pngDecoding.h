#pragma once

// Reading back the PNG files the view writes, for tests of their pixels.

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <vector>

struct DecodedPng {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    std::vector<std::vector<std::uint8_t>> rows; // as stored: row 0 first

    // The RGB of the view's pixel (x, y), y counted upwards from the bottom row.
    std::vector<int> viewPixel(int x, int y) const {
        const std::vector<std::uint8_t>& row = rows[height - 1 - static_cast<png_uint_32>(y)];
        return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
    }
};

bool decode(const std::filesystem::path& path, DecodedPng& out);
