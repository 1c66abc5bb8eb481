#pragma once

// Builds a document's scene in the current scene (emptied by the caller): nodes, their values,
// then connections. A plug-in value that its data type cannot read is reported and kept as it
// came (KeptPluginValues); anything else that cannot be applied stops the build.

#include "SceneDocument.h"

#include <string>

namespace host_scenefile {

// False with "PATH line N: ..." / "PATH offset N: ..." in error at the first record that
// cannot be applied; the scene is then partly built and the caller throws it away.
bool applyDocument(const SceneDocument& document, const std::string& path, std::string& error);

} // namespace host_scenefile
