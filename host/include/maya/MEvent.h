#pragma once

#include <maya/MStatus.h>

namespace host_viewport {
struct EventAccess;
}

// A mouse event given to a tool context: the position in window coordinates (origin at the
// view's bottom-left corner), the button and the modifier keys held.
class MEvent {
public:
    enum MouseButtonType { kLeftMouse = 1 << 6, kMiddleMouse = 1 << 7 };
    enum ModifierType { shiftKey = 1 << 0, controlKey = 1 << 2 };

    MStatus getPosition(short& x, short& y) const;
    bool isModifierControl() const { return (modifiers & controlKey) != 0; }
    bool isModifierShift() const { return (modifiers & shiftKey) != 0; }
    // 0 (no button) for pointer moves.
    MouseButtonType mouseButton(MStatus* status = nullptr) const;

private:
    friend struct host_viewport::EventAccess;
    MEvent() = default;
    short x = 0;
    short y = 0;
    int button = 0;
    int modifiers = 0;
};
