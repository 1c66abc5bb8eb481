/*
 * An RGBA colour of four public floats, compared component by component; a default colour is
 * opaque black.
 */
#pragma once

// A colour with alpha, single precision components, usually in [0, 1].
class MColor {
public:
    constexpr MColor() = default;
    constexpr MColor(float rr, float gg, float bb, float aa = 1.0F) : r(rr), g(gg), b(bb), a(aa) {}

    // Exact float comparison, so a colour with a NaN component is unequal even to itself.
    bool operator==(const MColor& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const MColor& other) const { return !(*this == other); }

    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    float a = 1.0F;
};
