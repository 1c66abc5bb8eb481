#pragma once

// The JSON reader's full-precision number conversion reads outside its power table for some
// numbers with hundreds of digits. No number this system writes is longer than 25 characters,
// so a text holding a longer one is refused before it reaches the reader.

#include <cstddef>

namespace ImportExport {

constexpr std::size_t MAX_NUMBER_LENGTH = 64;

// True when the JSON text, outside its strings, has a run of number characters (digits, sign,
// point, exponent) longer than MAX_NUMBER_LENGTH. Stops at the first NUL or at length.
bool hasOverlongNumber(const char* text, std::size_t length);

} // namespace ImportExport
