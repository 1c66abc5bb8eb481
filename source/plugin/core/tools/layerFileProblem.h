#pragma once

// The checks a parsed layer file passes before anything of it is applied, so that a refused
// file leaves the reference mesh and its layers as they were.

#include <rapidjson/document.h>

#include <string>

namespace ImportExport {

// Deepest nesting of the "influences" value that is copied back into the result: the copy
// recurses, and the list itself is two levels deep.
constexpr int MAX_INFLUENCES_DEPTH = 16;

// Empty when the document can be imported, else what is wrong with it, for the user.
std::string describeLayerFileProblem(const rapidjson::Value& document);

} // namespace ImportExport
