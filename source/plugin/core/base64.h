#pragma once

// Standard base64 (RFC 4648 alphabet, "=" padding), for binary data carried in text scenes.

#include <cstddef>
#include <string>
#include <vector>

namespace Base64 {

std::string encode(const char* data, std::size_t size);
// Appends the bytes of the text; decoding stops at the first "=" or character outside the
// alphabet. A dangling last character (6 bits) makes no byte.
void decodeAppend(const char* text, std::size_t length, std::vector<char>& out);

} // namespace Base64
