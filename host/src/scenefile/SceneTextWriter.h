#pragma once

// The text form of a scene: statements of the script language (requires, createNode,
// setAttr, connectAttr) that SceneTextReader reads back. Big values have bulk forms so that
// a million-vertex mesh stays one statement of flat numbers:
//   setAttr ".i" -type "mesh" V x y z ... P count ... F vertex ... "uvSet" U u v ... A uv ...;
//   setAttr ".wl" -type "skinWeights" C logical ... R (vertex n (column weight)*n)*R;
//   setAttr ".bw[0:999]" w0 w1 ...;

#include "SceneDocument.h"

#include <string>

namespace host_scenefile {

std::string writeSceneText(const SceneDocument& document);

} // namespace host_scenefile
