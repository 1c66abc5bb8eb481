/*
 * Reads int, unsigned, double and float values from text in two modes. Whole readers trim
 * whitespace on both sides and give nullopt unless one in-range number fills the rest. Leading
 * readers skip leading whitespace, take a numeric prefix, give 0 when there is none and saturate.
 * Integers go through scanInteger, which gathers a sign and a capped magnitude. Decimals go
 * through scanDecimal, which passes the digits to std::from_chars and uses decimalMagnitude to
 * tell overflow from underflow. Float readers parse a double and then range-check or clamp it.
 */
#include "NumberText.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>

namespace host_detail {
namespace {

// The same six characters the C library's isspace accepts in the "C" locale, with no dependence on
// the current locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view skipLeadingSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && isSpace(text[begin]))
        ++begin;
    return text.substr(begin);
}

std::string_view trimSpace(std::string_view text) {
    text = skipLeadingSpace(text);
    std::size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// Any magnitude above this is out of range for every 32-bit type, so accumulation can stop
// growing there instead of overflowing on long digit runs.
constexpr std::uint64_t MAGNITUDE_CAP = std::uint64_t(1) << 40;

struct IntegerScan {
    bool found = false;
    bool negative = false;
    std::uint64_t magnitude = 0; // saturated at MAGNITUDE_CAP
    std::size_t end = 0;         // bytes consumed, sign included
};

// Optional sign followed by at least one decimal digit, at the very start of text.
IntegerScan scanInteger(std::string_view text) {
    IntegerScan scan;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        scan.negative = text[i] == '-';
        ++i;
    }
    const std::size_t digitsBegin = i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
        // Below the cap, magnitude * 10 + digit stays under 2^44, so the product cannot overflow
        // 64 bits. At or above the cap, the value is pinned.
        scan.magnitude =
            scan.magnitude >= MAGNITUDE_CAP ? MAGNITUDE_CAP : scan.magnitude * 10 + digit;
    }
    // With no digits, nothing counts as consumed, so "+" or "-x" is not a number.
    scan.found = i > digitsBegin;
    scan.end = scan.found ? i : 0;
    return scan;
}

constexpr std::uint64_t INT_NEGATIVE_LIMIT = std::uint64_t(INT_MAX) + 1;

bool fitsInt(const IntegerScan& scan) {
    return scan.magnitude <= (scan.negative ? INT_NEGATIVE_LIMIT : std::uint64_t(INT_MAX));
}

int toSaturatedInt(const IntegerScan& scan) {
    if (scan.negative)
        return scan.magnitude >= INT_NEGATIVE_LIMIT ? INT_MIN : -static_cast<int>(scan.magnitude);
    return scan.magnitude >= std::uint64_t(INT_MAX) ? INT_MAX : static_cast<int>(scan.magnitude);
}

struct DecimalScan {
    bool found = false;
    bool outOfRange = false;
    bool tooLarge = false; // when out of range: overflow rather than underflow
    double value = 0.0;
    std::size_t end = 0;
};

// Decimal exponent of the first significant digit of a decimal number in text (which the
// caller has matched already), used to tell overflow from underflow.
std::int64_t decimalMagnitude(std::string_view number) {
    // Example: "0.00123e-400" has no significant integer digits and two leading fraction zeros, so
    // its mantissa exponent is -3. Adding -400 gives -403, which means underflow. "123e400" gives
    // 2 + 400, which means overflow.
    std::size_t i = 0;
    std::int64_t integerDigits = 0;
    bool significant = false;
    for (; i < number.size() && isDigit(number[i]); ++i) {
        significant = significant || number[i] != '0';
        if (significant)
            ++integerDigits;
    }
    std::int64_t leadingFractionZeros = 0;
    if (i < number.size() && number[i] == '.') {
        for (++i; i < number.size() && isDigit(number[i]); ++i) {
            // Zeros after the point are counted only while the integer part has no significant
            // digit, and only up to the first nonzero digit.
            if (integerDigits == 0 && number[i] == '0')
                ++leadingFractionZeros;
            else if (integerDigits == 0)
                break;
        }
        while (i < number.size() && isDigit(number[i]))
            ++i;
    }
    std::int64_t exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        // scanInteger caps the exponent's magnitude, so a huge exponent cannot overflow the int64
        // sum.
        const IntegerScan scan = scanInteger(number.substr(i + 1));
        const std::int64_t magnitude = static_cast<std::int64_t>(scan.magnitude);
        exponent = scan.negative ? -magnitude : magnitude;
    }
    const std::int64_t mantissa =
        integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1);
    return mantissa + exponent;
}

// Optional sign, then a decimal number as the C library reads it, at the start of text.
DecimalScan scanDecimal(std::string_view text) {
    DecimalScan scan;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only digits may start the number: this keeps out "inf", "nan" and a second sign.
    const bool startsNumber =
        i < text.size() &&
        (isDigit(text[i]) || (text[i] == '.' && i + 1 < text.size() && isDigit(text[i + 1])));
    if (!startsNumber)
        return scan;
    const char* begin = text.data() + i;
    const char* end = text.data() + text.size();
    double magnitude = 0.0;
    const std::from_chars_result result =
        std::from_chars(begin, end, magnitude, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return scan;
    scan.found = true;
    // end is measured from the start of text, sign included, so the whole readers can compare it
    // with the text's size.
    scan.end = i + static_cast<std::size_t>(result.ptr - begin);
    // from_chars does not store a value on a range error, so the magnitude is set here: DBL_MAX
    // for overflow, 0 for underflow, with the sign applied below.
    if (result.ec == std::errc::result_out_of_range) {
        scan.outOfRange = true;
        scan.tooLarge = decimalMagnitude(std::string_view(begin, result.ptr - begin)) >= 0;
        magnitude = scan.tooLarge ? DBL_MAX : 0.0;
    }
    scan.value = negative ? -magnitude : magnitude;
    return scan;
}

bool fitsFloat(double value) {
    return value >= -FLT_MAX && value <= FLT_MAX;
}

} // namespace

std::optional<int> parseWholeInt(std::string_view text) {
    text = trimSpace(text);
    const IntegerScan scan = scanInteger(text);
    // "  -42 " gives -42, while "42x" and "2147483648" give nullopt. Because fitsInt has passed,
    // toSaturatedInt never saturates here.
    if (!scan.found || scan.end != text.size() || !fitsInt(scan))
        return std::nullopt;
    return toSaturatedInt(scan);
}

std::optional<unsigned int> parseWholeUnsigned(std::string_view text) {
    text = trimSpace(text);
    const IntegerScan scan = scanInteger(text);
    // A set sign rejects even "-0".
    if (!scan.found || scan.end != text.size() || scan.negative || scan.magnitude > UINT_MAX)
        return std::nullopt;
    return static_cast<unsigned int>(scan.magnitude);
}

std::optional<double> parseWholeDouble(std::string_view text) {
    text = trimSpace(text);
    const DecimalScan scan = scanDecimal(text);
    // Underflow is accepted as 0, so "1e-999" gives 0.0, while "1e999" gives nullopt.
    if (!scan.found || scan.end != text.size() || scan.tooLarge)
        return std::nullopt;
    return scan.value;
}

std::optional<float> parseWholeFloat(std::string_view text) {
    const std::optional<double> value = parseWholeDouble(text);
    // Values between FLT_MAX and the double limit are rejected. Tiny values round toward zero in
    // the cast.
    if (!value || !fitsFloat(*value))
        return std::nullopt;
    return static_cast<float>(*value);
}

// "  12abc" gives 12, "abc" gives 0 and "-99999999999" gives INT_MIN.
int parseLeadingInt(std::string_view text) {
    const IntegerScan scan = scanInteger(skipLeadingSpace(text));
    return scan.found ? toSaturatedInt(scan) : 0;
}

unsigned int parseLeadingUnsigned(std::string_view text) {
    const IntegerScan scan = scanInteger(skipLeadingSpace(text));
    if (!scan.found || scan.negative)
        return 0;
    // Negative input gives 0 rather than a wrapped value, so "-5" reads as 0.
    return scan.magnitude >= UINT_MAX ? UINT_MAX : static_cast<unsigned int>(scan.magnitude);
}

double parseLeadingDouble(std::string_view text) {
    // Without a number the scan's default 0.0 is returned; an overflowing number gives plus or
    // minus DBL_MAX.
    return scanDecimal(skipLeadingSpace(text)).value;
}

float parseLeadingFloat(std::string_view text) {
    const double value = parseLeadingDouble(text);
    // Converting a double outside float's range is undefined in C++, so the value is clamped
    // before the cast.
    if (value > FLT_MAX)
        return FLT_MAX;
    if (value < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(value);
}

} // namespace host_detail
