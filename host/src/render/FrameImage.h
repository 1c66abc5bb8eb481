#pragma once

// The colour pixels of a rendered frame: W x H, 8-bit RGB. Rows are stored in window order
// (row 0 is the bottom row of the view, as window y grows upwards); the PNG writer flips them.
// Every drawable is opaque, so storing the final 8-bit value loses nothing and keeps a 4096 x
// 4096 frame at 48 MB.

#include "RenderColour.h"

#include <cstdint>
#include <vector>

namespace host_render {

// The view's size limits: a frame outside them is refused before anything is allocated.
constexpr int kMaxFrameSide = 4096;
bool isValidFrameSize(int width, int height);

// round(255 * clamp(c, 0, 1)).
std::uint8_t channelByte(float c);

class FrameImage {
public:
    // Every pixel starts as the background colour. std::invalid_argument unless
    // isValidFrameSize: nothing is allocated for a bad size.
    FrameImage(int width, int height);

    static RenderColour background() { return {0.25f, 0.25f, 0.25f}; }

    int width() const { return width_; }
    int height() const { return height_; }

    void setPixel(int x, int y, const RenderColour& colour);
    // The pixel's three bytes, R G B. (x, y) must be inside the image.
    const std::uint8_t* pixel(int x, int y) const;
    const std::uint8_t* row(int y) const { return pixel(0, y); }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgb_;
};

} // namespace host_render
