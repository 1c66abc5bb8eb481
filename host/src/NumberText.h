#pragma once

// Reading numbers out of host strings. Every text reaching these comes from scripts or files,
// so nothing here throws, reads out of bounds or overflows: a "whole" reader accepts only a
// text that is exactly one number in range (surrounding whitespace allowed), a "leading"
// reader takes the number at the start of the text the way the C library does, gives 0 when
// there is none and saturates at the limits of its type.

#include <optional>
#include <string_view>

namespace host_detail {

std::optional<int> parseWholeInt(std::string_view text);
std::optional<unsigned int> parseWholeUnsigned(std::string_view text);
// Decimal notation only: no hexadecimal, infinity or NaN. Values too small to represent
// read as zero; values too large are rejected.
std::optional<double> parseWholeDouble(std::string_view text);
std::optional<float> parseWholeFloat(std::string_view text);

int parseLeadingInt(std::string_view text);
unsigned int parseLeadingUnsigned(std::string_view text);
double parseLeadingDouble(std::string_view text);
float parseLeadingFloat(std::string_view text);

} // namespace host_detail
