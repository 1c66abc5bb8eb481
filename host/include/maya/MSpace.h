#pragma once

// Coordinate spaces of geometry queries: object space (the shape's own coordinates) or world
// space (through every transform above the shape).
class MSpace {
public:
    enum Space {
        kInvalid = 0,
        kTransform = 1,
        kPreTransform = 2,
        kPostTransform = 3,
        kWorld = 4,
        kLast = 5,
        kObject = kPreTransform
    };
};
