// Command arguments from scripts reach the plug-in as host strings and are read with these
// calls, so arbitrary bytes must neither crash them nor make their answers disagree.

#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Traps on a broken expectation, so the fuzzer reports it as a finding.
void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// Reads the next four bytes as a native-endian int and moves past them; with fewer than four left
// it consumes nothing and returns 0.
int takeInt(const uint8_t*& data, std::size_t& size) {
    int32_t value = 0;
    if (size >= sizeof(value)) {
        std::memcpy(&value, data, sizeof(value));
        data += sizeof(value);
        size -= sizeof(value);
    }
    return value;
}

void checkNumbers(const MString& text) {
    // A whole integer is also a whole decimal number with the same value.
    if (text.isInt()) {
        check(text.isDouble());
        check(static_cast<double>(text.asInt()) == text.asDouble());
    }
    if (text.isUnsigned()) {
        check(text.isDouble());
        check(static_cast<double>(text.asUnsigned()) == text.asDouble());
    }
    if (text.isFloat())
        check(text.isDouble());
    // Whatever the text, neither reading may be NaN, whether or not the text is a number.
    const double value = text.asDouble();
    check(value == value); // never NaN
    const float single = text.asFloat();
    check(single == single);
}

// These checks require split to drop empty pieces, so repeated separators give none, and the
// pieces together can be no longer than the text.
void checkSplit(const MString& text, char separator) {
    MStringArray pieces;
    check(text.split(separator, pieces) == MS::kSuccess);
    std::size_t bytes = 0;
    for (const MString& piece : pieces) {
        check(piece.length() > 0);
        check(piece.index(separator) == -1);
        bytes += piece.length();
    }
    check(bytes <= text.length());
}

// The bounds come straight from the input, so they may be negative, reversed or far past the end,
// for both byte and character substrings.
void checkSubstrings(const MString& text, int start, int end) {
    const MString bytes = text.substring(start, end);
    check(bytes.length() <= text.length());
    if (bytes.length() > 0)
        check(text.str().find(bytes.str()) != std::string::npos);
    const MString chars = text.substringW(start, end);
    check(chars.length() <= text.length());
    check(chars.numChars() <= text.numChars());
    const int found = text.indexW(chars);
    check(found >= -1 && found <= static_cast<int>(text.numChars()));
}

void checkFormat(const MString& text, const MStringArray& args) {
    MString arg[9];
    for (unsigned int i = 0; i < 9 && i < args.length(); ++i)
        arg[i] = args[i];
    MString formatted;
    check(formatted.format(text, arg[0], arg[1], arg[2], arg[3], arg[4], arg[5], arg[6], arg[7],
                           arg[8]) == MS::kSuccess);
    // With a 6-byte text and a longest argument of 4 bytes, the output may be at most 6 + (6/3 +
    // 1) * 4 = 18 bytes.
    std::size_t longest = 0;
    for (const MString& a : arg)
        longest = a.length() > longest ? a.length() : longest;
    // Each placeholder takes three bytes and is replaced by at most the longest argument.
    check(formatted.length() <= text.length() + (text.length() / 3 + 1) * longest);

    // Only a crash counts here; the results are not checked.
    MString substituted(text);
    substituted.substitute(arg[0], arg[1]);
    substituted.substituteFirst(arg[2], arg[3]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Input layout is one separator byte, two ints for the substring bounds, then the text; 9
    // bytes give an empty text.
    const char separator = static_cast<char>(data[0]);
    ++data;
    --size;
    const int start = takeInt(data, size);
    const int end = takeInt(data, size);
    const MString text(std::string(reinterpret_cast<const char*>(data), size));

    checkNumbers(text);
    checkSplit(text, separator);
    checkSubstrings(text, start, end);
    // The remainder by 64 keeps the bounds within -63 to 63, so they often fall inside short
    // texts.
    checkSubstrings(text, start % 64, end % 64);
    MStringArray pieces;
    text.split(separator, pieces);
    for (const MString& piece : pieces)
        checkNumbers(piece);
    checkFormat(text, pieces);
    return 0;
}
