#pragma once

// Parses a JSON text in place into a document whose numbers are the nearest doubles to their
// decimal texts (correctly rounded, as std::from_chars reads them), without the JSON reader's
// own number conversion: its default can miss a written double by a unit in the last place, and
// its full-precision mode is slower and reads outside its power table for some extreme numbers.
// The reader runs iteratively, so deep nesting cannot exhaust the stack.

#include <rapidjson/document.h>

#include <string>

namespace ImportExport {

// text must end with a NUL and outlive the document, whose strings point into it. Returns an
// empty text on success, else what is wrong and where (the document is then empty).
std::string parseJsonExactly(char* text, rapidjson::Document& document);

} // namespace ImportExport
