/*
 * Maps six lower-case words to booleans, so "True" or "1" gives no value.
 */
#include "BoolWord.h"

namespace host_script {

std::optional<bool> boolWordValue(std::string_view word) {
    if (word == "true" || word == "on" || word == "yes")
        return true;
    if (word == "false" || word == "off" || word == "no")
        return false;
    return std::nullopt;
}

} // namespace host_script
