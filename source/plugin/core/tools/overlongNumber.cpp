/*
 * Scans JSON text once, tracking whether it is inside a string, and answers true as soon as a run
 * of number characters outside strings grows past MAX_NUMBER_LENGTH.
 */
#include "core/tools/overlongNumber.h"

namespace ImportExport {

namespace {

bool isNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

} // namespace

bool hasOverlongNumber(const char* text, std::size_t length) {
    bool inString = false;
    std::size_t run = 0;
    for (std::size_t i = 0; i < length && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            run = 0;
        } else if (isNumberCharacter(c)) {
            if (++run > MAX_NUMBER_LENGTH)
                return true;
        } else {
            // Any other character, such as a comma or space, ends the run: "1.5,2" gives runs of 3
            // and 1.
            run = 0;
        }
    }
    return false;
}

} // namespace ImportExport
