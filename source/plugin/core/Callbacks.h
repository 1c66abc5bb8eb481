#pragma once

// Notifications from the plug-in to the user interface's script package. The script bridge that
// delivers them joins with the script callbacks work; until then they reach no one.

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <string>

namespace Callbacks {

// A layer's paint target really changed.
inline void currentPaintTargetChanged() {}

// Declared here so that the paint settings can ask for tablet pressure; the callback module
// defines it: the script package's stylus intensity read as a number (0 when the script fails
// or answers something else).
float getStylusPressure();

// The mirror configuration needs an influence mapping for the mesh (its absolute node name).
// The user interface answers, when it can, through the layers command; a failing script (no
// script package) is ignored.
inline void initializeInfluencesMirrorMapping(const MString& meshName) {
    std::string quoted = "\"";
    for (const char c : std::string(meshName.asChar(), meshName.length())) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    const MString script = MString("from Vardel2 import pluginCallbacks; "
                                   "pluginCallbacks.initializeInfluencesMirrorMapping(") +
                           quoted.c_str() + ")";
    static_cast<void>(MGlobal::executePythonCommand(script, false, false));
}

} // namespace Callbacks
