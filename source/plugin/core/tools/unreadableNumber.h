#pragma once

// The JSON reader's full-precision number conversion reads outside its table of powers of ten
// for numbers whose decimal exponent lies far beyond the range of a double, and some with
// hundreds of digits. No number this system writes comes near either, so a text holding such a
// number is refused before it reaches the reader.

#include <cstddef>

namespace ImportExport {

// Longest number text taken; no number this system writes is longer than 25 characters.
constexpr std::size_t MAX_NUMBER_LENGTH = 64;
// Largest decimal exponent taken for the number's last digit, its first digit, and the
// exponent written after "e"; a double reaches 1e308 and, denormalized, 1e-324.
constexpr long MAX_DECIMAL_EXPONENT = 330;

// True when the JSON text, outside its strings, holds a number that is longer than
// MAX_NUMBER_LENGTH or whose decimal exponents exceed MAX_DECIMAL_EXPONENT. Stops at the first
// NUL or at length.
bool hasUnreadableNumber(const char* text, std::size_t length);

} // namespace ImportExport
