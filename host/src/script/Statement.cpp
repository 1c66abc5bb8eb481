/*
 * Reads a Word argument as a boolean; every other argument kind gives no value.
 */
#include "Statement.h"

#include "BoolWord.h"

namespace host_script {

std::optional<bool> Argument::boolValue() const {
    if (kind != ArgumentKind::Word)
        return std::nullopt;
    return boolWordValue(text);
}

} // namespace host_script
