/*
 * Wraps a std::string of UTF-8 bytes. Plain methods such as length, index and substring count
 * bytes, while the W methods and numChars count code points through two helpers that walk
 * continuation bytes. Doubles are written with std::to_chars and text is read through parse
 * helpers, and edits such as substitute and format build a new string before swapping it in.
 */
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include "NumberText.h"

#include <charconv>
#include <cstring>
#include <ostream>

namespace {

// Continuation bytes have the bit pattern 10xxxxxx.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Byte offset of code point charIndex, or text.size() when the text has fewer code points.
// Stray continuation bytes count with the code point before them, so any byte sequence maps
// to a boundary inside the text.
std::size_t byteOffsetOfChar(const std::string& text, unsigned int charIndex) {
    unsigned int seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The first byte always starts a code point, even when it is a continuation byte. Example:
        // 'a', a two-byte code point, then 'b' is four bytes and three code points, and code point
        // 2 starts at byte 3.
        if (i > 0 && isContinuationByte(text[i]))
            continue;
        if (seen == charIndex)
            return i;
        ++seen;
    }
    return text.size();
}

unsigned int charCountBefore(const std::string& text, std::size_t byteOffset) {
    unsigned int count = 0;
    for (std::size_t i = 0; i < byteOffset && i < text.size(); ++i) {
        // Counts code points that start before byteOffset; the first byte always counts, as in
        // byteOffsetOfChar.
        if (i == 0 || !isContinuationByte(text[i]))
            ++count;
    }
    return count;
}

// Clips an inclusive range to [0, size) and returns false when nothing is left of it.
bool clipInclusiveRange(int start, int end, int size, int& first, int& last) {
    // Example: start -2, end 10, size 5 gives 0..4; start 3, end 1 gives nothing.
    first = start < 0 ? 0 : start;
    last = end >= size ? size - 1 : end;
    return first <= last;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string shortestDoubleText(double value) {
    char buffer[64];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string fixedDoubleText(double value, int precision) {
    // Keeps the buffer bounded whatever precision the caller passes.
    constexpr int maxPrecision = 30;
    if (precision < 0)
        precision = 0;
    if (precision > maxPrecision)
        precision = maxPrecision;
    // The largest double prints about 309 integer digits, so 400 bytes holds it with 30 decimals,
    // a sign and a point; on any error the shortest form is used instead.
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
    if (result.ec != std::errc())
        return shortestDoubleText(value);
    return std::string(buffer, result.ptr);
}

} // namespace

MString::MString(const char* text) {
    if (text != nullptr)
        value = text;
}

MString::MString(const char* text, int length) {
    set(text, length);
}

MString& MString::operator=(const char* text) {
    return set(text);
}

// Counts code points, not bytes.
unsigned int MString::numChars() const {
    return charCountBefore(value, value.size());
}

MString& MString::set(const char* text) {
    if (text != nullptr)
        value = text;
    else
        value.clear();
    return *this;
}

// A null text or non-positive length gives an empty string; otherwise exactly length bytes are
// copied, embedded null bytes included.
MString& MString::set(const char* text, int length) {
    if (text != nullptr && length > 0)
        value.assign(text, static_cast<std::size_t>(length));
    else
        value.clear();
    return *this;
}

MString& MString::set(double number) {
    value = shortestDoubleText(number);
    return *this;
}

// Precision is clamped to 0..30 before formatting in fixed notation.
MString& MString::set(double number, int precision) {
    value = fixedDoubleText(number, precision);
    return *this;
}

MString& MString::operator+=(const MString& other) {
    value += other.value;
    return *this;
}

MString& MString::operator+=(const char* other) {
    if (other != nullptr)
        value += other;
    return *this;
}

MString& MString::operator+=(double other) {
    value += shortestDoubleText(other);
    return *this;
}

MString& MString::operator+=(int other) {
    value += std::to_string(other);
    return *this;
}

MString& MString::operator+=(unsigned int other) {
    value += std::to_string(other);
    return *this;
}

MString MString::operator+(const MString& other) const {
    MString result(*this);
    result += other;
    return result;
}

MString MString::operator+(const char* other) const {
    MString result(*this);
    result += other;
    return result;
}

MString MString::operator+(double other) const {
    MString result(*this);
    result += other;
    return result;
}

MString MString::operator+(int other) const {
    MString result(*this);
    result += other;
    return result;
}

MString MString::operator+(unsigned int other) const {
    MString result(*this);
    result += other;
    return result;
}

// A null pointer compares equal to the empty string.
bool MString::operator==(const char* other) const {
    if (other == nullptr)
        return value.empty();
    return value == other;
}

int MString::index(char c) const {
    const std::size_t found = value.find(c);
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

int MString::rindex(char c) const {
    const std::size_t found = value.rfind(c);
    return found == std::string::npos ? -1 : static_cast<int>(found);
}

// Searches by bytes, then converts the match's byte offset into a code-point index; an empty
// needle gives -1 rather than 0.
int MString::indexW(const MString& text) const {
    if (text.value.empty())
        return -1;
    const std::size_t found = value.find(text.value);
    if (found == std::string::npos)
        return -1;
    return static_cast<int>(charCountBefore(value, found));
}

// Inclusive byte range clipped to the string; the result is empty when nothing remains.
MString MString::substring(int start, int end) const {
    int first = 0;
    int last = 0;
    if (!clipInclusiveRange(start, end, static_cast<int>(length()), first, last))
        return MString();
    return MString(
        value.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first + 1)));
}

// Inclusive code-point range: both ends are turned into byte offsets, with the end taken at the
// start of the next code point so a multi-byte last character is kept whole.
MString MString::substringW(int start, int end) const {
    int first = 0;
    int last = 0;
    if (!clipInclusiveRange(start, end, static_cast<int>(numChars()), first, last))
        return MString();
    const std::size_t from = byteOffsetOfChar(value, static_cast<unsigned int>(first));
    const std::size_t to = byteOffsetOfChar(value, static_cast<unsigned int>(last) + 1);
    return MString(value.substr(from, to - from));
}

// Only ASCII letters change; other bytes, including those of multi-byte characters, are kept.
MString MString::toLowerCase() const {
    std::string result(value);
    for (char& c : result)
        c = asciiLower(c);
    return MString(result);
}

MString MString::toUpperCase() const {
    std::string result(value);
    for (char& c : result)
        c = asciiUpper(c);
    return MString(result);
}

// Empty pieces are dropped: 'a,,b,' split on ',' gives 'a' and 'b'.
MStatus MString::split(char separator, MStringArray& pieces) const {
    pieces.clear();
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i <= value.size(); ++i) {
        if (i < value.size() && value[i] != separator)
            continue;
        if (i > pieceStart)
            pieces.append(MString(value.substr(pieceStart, i - pieceStart)));
        pieceStart = i + 1;
    }
    return MS::kSuccess;
}

// Replaces non-overlapping matches left to right in the original text, so inserted text is never
// searched again: 'aaa' with 'aa' to 'b' gives 'ba'. An empty from is rejected because it would
// match everywhere.
MStatus MString::substitute(const MString& from, const MString& to) {
    if (from.value.empty())
        return MS::kInvalidParameter;
    std::string result;
    result.reserve(value.size());
    // Marks the end of the original text already moved into result.
    std::size_t copied = 0;
    for (std::size_t found = value.find(from.value); found != std::string::npos;
         found = value.find(from.value, copied)) {
        result.append(value, copied, found - copied);
        result += to.value;
        copied = found + from.value.size();
    }
    result.append(value, copied, std::string::npos);
    value.swap(result);
    return MS::kSuccess;
}

MStatus MString::substituteFirst(const MString& from, const MString& to) {
    if (from.value.empty())
        return MS::kInvalidParameter;
    const std::size_t found = value.find(from.value);
    if (found != std::string::npos)
        value.replace(found, from.value.size(), to.value);
    return MS::kSuccess;
}

bool MString::isInt() const {
    return host_detail::parseWholeInt(value).has_value();
}
bool MString::isUnsigned() const {
    return host_detail::parseWholeUnsigned(value).has_value();
}
bool MString::isDouble() const {
    return host_detail::parseWholeDouble(value).has_value();
}
bool MString::isFloat() const {
    return host_detail::parseWholeFloat(value).has_value();
}
int MString::asInt() const {
    return host_detail::parseLeadingInt(value);
}
unsigned int MString::asUnsigned() const {
    return host_detail::parseLeadingUnsigned(value);
}
double MString::asDouble() const {
    return host_detail::parseLeadingDouble(value);
}
float MString::asFloat() const {
    return host_detail::parseLeadingFloat(value);
}

// Expands ^1s to ^9s with the matching argument and ^^ to one caret; any other caret is copied as
// it is. Example: '^1s-^^' with arg1 'x' gives 'x-^'.
MStatus MString::format(const MString& fmt, const MString& arg1, const MString& arg2,
                        const MString& arg3, const MString& arg4, const MString& arg5,
                        const MString& arg6, const MString& arg7, const MString& arg8,
                        const MString& arg9) {
    const MString* const args[9] = {&arg1, &arg2, &arg3, &arg4, &arg5, &arg6, &arg7, &arg8, &arg9};
    const std::string& text = fmt.value;
    // Built aside: this string may be the format or one of the arguments.
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '^' && i + 1 < text.size() && text[i + 1] == '^') {
            result += '^';
            i += 2;
        } else if (c == '^' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9' &&
                   text[i + 2] == 's') {
            result += args[text[i + 1] - '1']->value;
            i += 3;
        } else {
            result += c;
            ++i;
        }
    }
    value.swap(result);
    return MS::kSuccess;
}

MString operator+(const char* left, const MString& right) {
    MString result(left);
    result += right;
    return result;
}

// Writes length bytes rather than stopping at a null byte.
std::ostream& operator<<(std::ostream& out, const MString& text) {
    return out.write(text.asChar(), static_cast<std::streamsize>(text.length()));
}
