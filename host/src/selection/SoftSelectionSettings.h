#pragma once

// How the user wants the selection widened: soft selection (falloff by distance around the
// selected vertices) and symmetry (the mirrored selection across a plane through the origin of
// the object). Process-wide, like the active selection; changed by the softSelect and
// symmetricModelling commands and kept across new scenes, as user preferences are.

namespace host_detail {

struct SoftSelectionSettings {
    bool enabled = false;
    // Object-space radius of the falloff; always a positive finite number.
    double distance = 1.0;
    bool symmetry = false;
    // Coordinate negated by the mirror: 0 x, 1 y, 2 z.
    int axis = 0;

    static SoftSelectionSettings& instance();
};

} // namespace host_detail
