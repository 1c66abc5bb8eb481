#pragma once

// Per-pixel depth of the nearest face drawn so far, and which face it was. Faces are tested
// against the depth at pixel centres. Lines are tested against the plane of the face under them
// evaluated at the line's own point: 1/z is affine in window coordinates over a planar face, so
// a line lying on a face has exactly the face's 1/z there, whatever the face's slope, and wins
// over it without a bias large enough to show lines through nearby faces.

#include <cstdint>
#include <limits>
#include <vector>

namespace host_render {

// 1/z = a x + b y + c over a face, in window coordinates.
struct DepthPlane {
    double a = 0.0, b = 0.0, c = 0.0;
    double at(double x, double y) const { return a * x + b * y + c; }
};

class DepthBuffer {
public:
    static constexpr std::uint32_t kNoFace = std::numeric_limits<std::uint32_t>::max();

    DepthBuffer(int width, int height);

    // Room for the planes of a frame's faces, which are added one per drawn triangle.
    void reservePlanes(std::size_t count) { planes_.reserve(count); }
    std::uint32_t addPlane(const DepthPlane& plane);

    // A face fragment at camera depth z: nearer than what is there (ties keep the first face).
    bool faceVisible(std::size_t pixel, float z) const { return z < depth_[pixel]; }
    void writeFace(std::size_t pixel, float z, std::uint32_t face) {
        depth_[pixel] = z;
        face_[pixel] = face;
    }
    // A line fragment at window point (x, y) in pixel `pixel` with 1/z = invZ.
    bool lineVisible(std::size_t pixel, double x, double y, double invZ) const;

    int width() const { return width_; }

private:
    int width_;
    std::vector<float> depth_;
    std::vector<std::uint32_t> face_;
    std::vector<DepthPlane> planes_;
};

} // namespace host_render
