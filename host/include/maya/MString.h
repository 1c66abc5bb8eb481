#pragma once

#include <maya/MStatus.h>

#include <iosfwd>
#include <string>
#include <utility>

class MStringArray;

// A host string: UTF-8 bytes, value semantics.
class MString {
public:
    MString() = default;
    MString(const char* text);
    MString(const char* text, int length);
    MString(const std::string& text) : value(text) {}
    MString(std::string&& text) noexcept : value(std::move(text)) {}
    MString(const MString& other) = default;
    MString(MString&& other) noexcept = default;
    MString& operator=(const MString& other) = default;
    MString& operator=(MString&& other) noexcept = default;
    MString& operator=(const char* text);

    const char* asChar() const { return value.c_str(); }
    const char* asUTF8() const { return value.c_str(); }
    // Byte length.
    unsigned int length() const { return static_cast<unsigned int>(value.size()); }
    // Number of characters (UTF-8 code points).
    unsigned int numChars() const;

    MString& set(const char* text);
    MString& set(const char* text, int length);
    // The shortest text that reads back as the same value; with a precision, that many
    // digits after the decimal point (0..30).
    MString& set(double value);
    MString& set(double value, int precision);
    void clear() { value.clear(); }

    MString& operator+=(const MString& other);
    MString& operator+=(const char* other);
    MString& operator+=(double other);
    MString& operator+=(int other);
    MString& operator+=(unsigned int other);
    MString operator+(const MString& other) const;
    MString operator+(const char* other) const;
    MString operator+(double other) const;
    MString operator+(int other) const;
    MString operator+(unsigned int other) const;

    bool operator==(const MString& other) const { return value == other.value; }
    bool operator!=(const MString& other) const { return value != other.value; }
    bool operator==(const char* other) const;
    bool operator!=(const char* other) const { return !(*this == other); }
    bool operator<(const MString& other) const { return value < other.value; }

    // Byte index of the first / last occurrence of c, or -1.
    int index(char c) const;
    int rindex(char c) const;
    // Character index of the first occurrence of text, or -1 (also for an empty text).
    int indexW(const MString& text) const;
    // Bytes start..end inclusive; out-of-range bounds are clipped, an empty range gives "".
    MString substring(int start, int end) const;
    // The same with character (code point) indices.
    MString substringW(int start, int end) const;
    // ASCII letters only; other bytes are kept.
    MString toLowerCase() const;
    MString toUpperCase() const;
    // Splits at every occurrence of the separator; empty pieces are dropped.
    MStatus split(char separator, MStringArray& pieces) const;
    // Replace every / the first occurrence of from; an empty from is kInvalidParameter.
    MStatus substitute(const MString& from, const MString& to);
    MStatus substituteFirst(const MString& from, const MString& to);

    // Text from scripts goes through these, so they accept any bytes. isX is true only when
    // the whole text, less surrounding whitespace, is one decimal number that fits the type
    // (no hexadecimal, infinity or NaN). asX reads the number at the start of the text like
    // the C library ("12abc" gives 12), gives 0 when there is none and saturates at the
    // limits of the type.
    bool isInt() const;
    bool isUnsigned() const;
    bool isDouble() const;
    bool isFloat() const;
    int asInt() const;
    unsigned int asUnsigned() const;
    double asDouble() const;
    float asFloat() const;

    // Fills this string from fmt, replacing each "^Ns" (N = 1..9) with argument N; "^^"
    // gives a single "^". A placeholder whose argument is missing is left empty.
    MStatus format(const MString& fmt, const MString& arg1 = MString(),
                   const MString& arg2 = MString(), const MString& arg3 = MString(),
                   const MString& arg4 = MString(), const MString& arg5 = MString(),
                   const MString& arg6 = MString(), const MString& arg7 = MString(),
                   const MString& arg8 = MString(), const MString& arg9 = MString());

    // Host extension: the bytes as a standard string.
    const std::string& str() const { return value; }

private:
    std::string value;
};

MString operator+(const char* left, const MString& right);
std::ostream& operator<<(std::ostream& out, const MString& text);
