#pragma once

// Writes a document in the binary form (SceneBinaryFormat.h); big arrays go as blocks.

#include "SceneDocument.h"

#include <string>

namespace host_scenefile {

std::string writeSceneBinary(const SceneDocument& document);

} // namespace host_scenefile
