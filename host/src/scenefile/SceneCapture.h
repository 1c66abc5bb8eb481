#pragma once

// The current scene as a document: nodes with parents first, each storable value that is not
// computed, not fed by a connection and not its default, then every connection.

#include "SceneDocument.h"

#include <string>
#include <vector>

namespace host_scenefile {

// Plug-in values are taken in the form the document is for (writeASCII or writeBinary).
// warnings receives a text for every value that could not be taken.
SceneDocument captureScene(SceneFormat format, std::vector<std::string>& warnings);

} // namespace host_scenefile
