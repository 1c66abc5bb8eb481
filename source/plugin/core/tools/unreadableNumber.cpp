#include "core/tools/unreadableNumber.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace ImportExport {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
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
    // Character classes: the loop below runs over every byte of files of tens of megabytes,
    // nearly all of them numbers and separators, so it branches on one table lookup.
    enum : unsigned char { OTHER, NUMBER, EXPONENT, QUOTE, END };
    static const auto classes = [] {
        std::array<unsigned char, 256> table{};
        for (char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-', '+', '.'})
            table[static_cast<unsigned char>(c)] = NUMBER;
        table['e'] = EXPONENT;
        table['E'] = EXPONENT;
        table['"'] = QUOTE;
        table[0] = END;
        return table;
    }();

    std::size_t run = 0;
    bool exponent = false;
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char kind = classes[static_cast<unsigned char>(text[i])];
        if (kind == NUMBER || kind == EXPONENT) {
            exponent |= kind == EXPONENT;
            ++run;
            continue;
        }
        // Without an exponent a number of at most MAX_NUMBER_LENGTH characters cannot reach
        // beyond 1e64, so only long runs and runs with an exponent need a closer look.
        if (run > 0 && (run > MAX_NUMBER_LENGTH || exponent) && isUnreadable(text + i - run, run))
            return true;
        run = 0;
        exponent = false;
        if (kind == END)
            return false;
        if (kind == QUOTE) {
            // Skip the string; an escaped character cannot end it.
            for (++i; i < length && text[i] != '"' && text[i] != '\0'; ++i)
                if (text[i] == '\\')
                    ++i;
            if (i >= length || text[i] == '\0')
                return false;
        }
    }
    return run > 0 && (run > MAX_NUMBER_LENGTH || exponent) &&
           isUnreadable(text + length - run, run);
}

} // namespace ImportExport
