#pragma once

// Notifications from the plug-in to the user interface's script package. The script bridge that
// delivers them joins with the script callbacks work; until then they reach no one.

namespace Callbacks {

// A layer's paint target really changed.
inline void currentPaintTargetChanged() {}

} // namespace Callbacks
