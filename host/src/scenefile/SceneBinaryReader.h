#pragma once

// Reads the binary form (SceneBinaryFormat.h) into a document; the error's location is the
// byte offset where the file stops making sense.

#include "ReadError.h"
#include "SceneDocument.h"

#include <string_view>

namespace host_scenefile {

// The bytes start like a binary scene.
bool isSceneBinary(std::string_view bytes);
bool readSceneBinary(std::string_view bytes, SceneDocument& document, ReadError& error);

} // namespace host_scenefile
