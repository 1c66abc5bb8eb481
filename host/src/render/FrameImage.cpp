/*
 * Stores frame pixels as packed 8-bit RGB, three bytes per pixel with rows in window order. Float
 * colours are clamped and rounded to bytes as each pixel is written. The constructor checks the
 * size before it allocates, then fills every pixel with the background bytes.
 */
#include "FrameImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace host_render {

bool isValidFrameSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= kMaxFrameSide && height <= kMaxFrameSide;
}

std::uint8_t channelByte(float c) {
    // A NaN fails the comparison and gives 0 rather than an undefined conversion.
    const float clamped = c > 0.0f ? std::min(c, 1.0f) : 0.0f;
    // Rounds half away from zero like lround; exact in double for every float in [0, 1].
    return static_cast<std::uint8_t>(255.0 * static_cast<double>(clamped) + 0.5);
}

namespace {
// Runs in the member initializers ahead of rgb_, because width_ and height_ are declared before
// it. A bad side therefore throws before the buffer is sized.
int checkedSide(int side) {
    if (side < 1 || side > kMaxFrameSide)
        throw std::invalid_argument("a frame side must be 1 to 4096 pixels");
    return side;
}
} // namespace

FrameImage::FrameImage(int width, int height)
    : width_(checkedSide(width)), height_(checkedSide(height)),
      rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    const RenderColour bg = background();
    // Converted once and copied to every pixel; 0.25 gives 63.75 + 0.5, which truncates to 64.
    const std::uint8_t bytes[3] = {channelByte(bg.r), channelByte(bg.g), channelByte(bg.b)};
    for (std::size_t i = 0; i < rgb_.size(); i += 3) {
        rgb_[i] = bytes[0];
        rgb_[i + 1] = bytes[1];
        rgb_[i + 2] = bytes[2];
    }
}

void FrameImage::setPixel(int x, int y, const RenderColour& colour) {
    // There is no bounds check. For width 640, pixel (2,1) starts at byte (640 + 2) * 3 = 1926.
    std::uint8_t* p = rgb_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
    p[0] = channelByte(colour.r);
    p[1] = channelByte(colour.g);
    p[2] = channelByte(colour.b);
}

const std::uint8_t* FrameImage::pixel(int x, int y) const {
    return rgb_.data() + (static_cast<std::size_t>(y) * width_ + x) * 3;
}

} // namespace host_render
