/*
 * Builds JSON text by hand: string literals with their special characters escaped, and numbers
 * written through std::to_chars.
 */
#include "JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host_detail {

std::string jsonQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

void appendJsonNumber(std::string& out, double value) {
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[32];
    // to_chars with no format gives the shortest text that reads back as the same double, and 32
    // bytes hold the longest such text.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

} // namespace host_detail
