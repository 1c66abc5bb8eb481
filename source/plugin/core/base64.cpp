/*
 * Encodes bytes as base64 text with "=" padding, and decodes base64 text by appending bytes to a
 * vector. Both directions use the same alphabet; the decode table is built from it on the first
 * decode call.
 */
#include "core/base64.h"

#include <array>
#include <cstdint>

namespace Base64 {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t NOT_IN_ALPHABET = -1;

std::array<std::int8_t, 256> makeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(NOT_IN_ALPHABET);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    return table;
}

} // namespace

std::string encode(const char* data, std::size_t size) {
    std::string text;
    // Each started group of 3 bytes gives 4 characters, so the text never reallocates: 4 bytes
    // reserve (4 + 2) / 3 * 4 = 8.
    text.reserve((size + 2) / 3 * 4);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes packed big-endian into 24 bits; the four 6-bit fields index the alphabet,
        // most significant first.
        const std::uint32_t group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += ALPHABET[(group >> 18) & 63];
        text += ALPHABET[(group >> 12) & 63];
        text += ALPHABET[(group >> 6) & 63];
        text += ALPHABET[group & 63];
    }
    const std::size_t rest = size - i;
    if (rest == 0)
        return text;
    // With 1 or 2 bytes left, the missing bytes count as zero: 1 byte gives two characters and
    // "==", 2 bytes give three and "=".
    const std::uint32_t group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += ALPHABET[(group >> 18) & 63];
    text += ALPHABET[(group >> 12) & 63];
    text += rest == 2 ? ALPHABET[(group >> 6) & 63] : '=';
    text += '=';
    return text;
}

void decodeAppend(const char* text, std::size_t length, std::vector<char>& out) {
    // A function-local static, built once and shared by every later call.
    static const std::array<std::int8_t, 256> table = makeDecodeTable();
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::int8_t value = table[static_cast<unsigned char>(text[i])];
        // "=" is not in the table either, so padding ends decoding; bytes already appended stay in
        // out.
        if (value == NOT_IN_ALPHABET)
            return;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        // Four characters give 24 bits, three bytes, and bitCount back to 0; two characters give
        // one byte with 4 bits left, which the end discards.
        if (bitCount >= 8) {
            bitCount -= 8;
            out.push_back(static_cast<char>((bits >> bitCount) & 0xff));
        }
    }
}

} // namespace Base64
