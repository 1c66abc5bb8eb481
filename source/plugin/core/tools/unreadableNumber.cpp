#include "core/tools/unreadableNumber.h"

#include <algorithm>
#include <cstdlib>

namespace ImportExport {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNumberCharacter(char c) {
    return isDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A run of number characters as JSON writes a number: [-] digits [. digits] [e [+-] digits].
// Text that does not have this form is left for the reader to refuse.
bool isUnreadable(const char* run, std::size_t length) {
    if (length > MAX_NUMBER_LENGTH)
        return true;
    std::size_t i = 0;
    if (i < length && run[i] == '-')
        ++i;
    long digits = 0;
    long fractionDigits = 0;
    bool fraction = false;
    for (; i < length && run[i] != 'e' && run[i] != 'E'; ++i) {
        if (run[i] == '.')
            fraction = true;
        else if (isDigit(run[i])) {
            ++digits;
            fractionDigits += fraction ? 1 : 0;
        }
    }
    long exponent = 0;
    if (i < length) {
        ++i;
        const bool negative = i < length && run[i] == '-';
        if (i < length && (run[i] == '-' || run[i] == '+'))
            ++i;
        // The run is at most MAX_NUMBER_LENGTH long, so the clamp keeps this from overflowing.
        for (; i < length && isDigit(run[i]); ++i)
            exponent = std::min(exponent * 10 + (run[i] - '0'), 100000L);
        exponent = negative ? -exponent : exponent;
    }
    const long lastDigit = exponent - fractionDigits;
    const long firstDigit = lastDigit + digits;
    return std::labs(exponent) > MAX_DECIMAL_EXPONENT ||
           std::labs(lastDigit) > MAX_DECIMAL_EXPONENT ||
           std::labs(firstDigit) > MAX_DECIMAL_EXPONENT;
}

} // namespace

bool hasUnreadableNumber(const char* text, std::size_t length) {
    bool inString = false;
    std::size_t runStart = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i <= length; ++i) {
        const char c = i < length ? text[i] : '\0';
        if (inString) {
            if (c == '\0')
                break;
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (isNumberCharacter(c)) {
            if (run++ == 0)
                runStart = i;
            continue;
        }
        if (run > 0 && isUnreadable(text + runStart, run))
            return true;
        run = 0;
        if (c == '\0')
            break;
        if (c == '"')
            inString = true;
    }
    return false;
}

} // namespace ImportExport
