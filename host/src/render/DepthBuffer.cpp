#include "DepthBuffer.h"

namespace host_render {

namespace {
// Both sides are computed from the same window points in double precision; this only absorbs
// their rounding.
constexpr double kLineTolerance = 1e-7;
} // namespace

DepthBuffer::DepthBuffer(int width, int height)
    : width_(width), depth_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                            std::numeric_limits<float>::infinity()),
      face_(depth_.size(), kNoFace) {}

std::uint32_t DepthBuffer::addPlane(const DepthPlane& plane) {
    planes_.push_back(plane);
    return static_cast<std::uint32_t>(planes_.size() - 1);
}

bool DepthBuffer::lineVisible(std::size_t pixel, double x, double y, double invZ) const {
    const std::uint32_t face = face_[pixel];
    if (face == kNoFace)
        return true;
    const double faceInvZ = planes_[face].at(x, y);
    return invZ >= faceInvZ * (1.0 - kLineTolerance);
}

} // namespace host_render
