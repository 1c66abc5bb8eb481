#pragma once

// Small values shared across the plug-in's subsystems.

#include <maya/MString.h>

#include <string>

namespace VardelGlobal {

// A mirror or projection axis. Stored and passed as a plain int: scene data and script
// arguments may hold any value, and anything but 0..2 reads as undefined.
enum Axis : int { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2, AXIS_UNDEFINED = 3 };

// "x", "y", "z", or "undefined" for any other value.
const char* axisToString(int axis);
// Exact, case-sensitive match of "x", "y", "z"; anything else is AXIS_UNDEFINED.
Axis stringToAxis(const std::string& text);
Axis stringToAxis(const MString& text);

} // namespace VardelGlobal
