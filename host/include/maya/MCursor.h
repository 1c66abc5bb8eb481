#pragma once

// A mouse cursor shape. Contexts pick one of the host's cursors; this host has no window, so
// it only records the choice (viewDraw reports it).
class MCursor {
public:
    static const MCursor defaultCursor;
    static const MCursor crossHairCursor;
    static const MCursor doubleCrossHairCursor;
    static const MCursor editCursor;
    static const MCursor handCursor;
    static const MCursor pencilCursor;

    bool operator==(const MCursor& other) const { return shape == other.shape; }
    bool operator!=(const MCursor& other) const { return shape != other.shape; }

    // The cursor's name without "Cursor" ("default", "crossHair", ...).
    const char* name() const { return shape; }

private:
    explicit constexpr MCursor(const char* name) : shape(name) {}
    const char* shape;
};
