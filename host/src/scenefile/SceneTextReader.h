#pragma once

// Reads the text form (see SceneTextWriter.h) into a document. Only the statements scene
// files are made of are accepted; anything else is an error at its line.

#include "ReadError.h"
#include "SceneDocument.h"

#include <string_view>

namespace host_scenefile {

bool readSceneText(std::string_view text, SceneDocument& document, ReadError& error);

} // namespace host_scenefile
