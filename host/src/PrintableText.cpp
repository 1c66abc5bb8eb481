/*
 * Renders arbitrary bytes for messages. printableText copies printable ASCII and complete
 * well-formed UTF-8 sequences, escapes every other byte, and stops after limit characters.
 * singleLine escapes only control bytes and keeps everything else, malformed UTF-8 included.
 * appendEscaped supplies the escapes for both.
 */
#include "PrintableText.h"

#include <cstdio>

namespace host_detail {

namespace {

// The length of the well-formed UTF-8 sequence at the start of text, or 0 when it is not one
// (a stray continuation byte, an overlong form, a surrogate, a value beyond U+10FFFF).
std::size_t utf8SequenceLength(std::string_view text) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Callers pass a non-empty suffix, so byte 0 always exists.
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // Narrowing the second byte excludes overlong forms after E0 and F0, surrogates after ED, and
    // code points above U+10FFFF after F4.
    unsigned char low = 0x80, high = 0xbf; // allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
        return 0;
    }
    // Length is checked before any later byte is read, so a sequence cut off at the end of text
    // gives 0.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf)
            return 0;
    }
    return length;
}

void appendEscaped(std::string& out, unsigned char byte) {
    switch (byte) {
    case '\n':
        out += "\\n";
        return;
    case '\t':
        out += "\\t";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\\':
        out += "\\\\";
        return;
    default:
        break;
    }
    // Room for backslash, x, two hex digits and the terminating NUL.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
    out += hex;
}

} // namespace

std::string printableText(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < text.size() && characters < limit) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A backslash goes to appendEscaped and is doubled, so the escapes in the output stay
        // unambiguous.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += static_cast<char>(byte);
            ++i;
        } else if (const std::size_t length =
                       byte >= 0x80 ? utf8SequenceLength(text.substr(i)) : 0) {
            out.append(text.data() + i, length);
            i += length;
        } else {
            appendEscaped(out, byte);
            ++i;
        }
        // A multi-byte sequence or an escape counts as one character toward limit.
        ++characters;
    }
    // "..." is added only when input remains: with limit 3, "abcd" becomes "abc...".
    if (i < text.size())
        out += "...";
    return out;
}

std::string singleLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab and every byte from 0x80 up are kept as they are; bytes below 0x20 and 0x7f are
        // escaped.
        if ((byte >= 0x20 && byte != 0x7f) || c == '\t')
            line += c;
        else
            appendEscaped(line, byte);
    }
    return line;
}

std::string quotedText(std::string_view text, std::size_t limit) {
    return "\"" + printableText(text, limit) + "\"";
}

} // namespace host_detail
