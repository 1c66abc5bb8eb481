/*
 * Converts mirror axes between their int values and the single-letter names that scripts and scene
 * data use, in both directions.
 */
#include "core/VardelGlobal.h"

namespace VardelGlobal {

const char* axisToString(int axis) {
    switch (axis) {
    case AXIS_X:
        return "x";
    case AXIS_Y:
        return "y";
    case AXIS_Z:
        return "z";
    default:
        return "undefined";
    }
}

Axis stringToAxis(const std::string& text) {
    if (text == "x")
        return AXIS_X;
    if (text == "y")
        return AXIS_Y;
    if (text == "z")
        return AXIS_Z;
    return AXIS_UNDEFINED;
}

// Copies the text together with its length so the std::string overload does the exact,
// case-sensitive comparison.
Axis stringToAxis(const MString& text) {
    return stringToAxis(std::string(text.asChar(), text.length()));
}

} // namespace VardelGlobal
