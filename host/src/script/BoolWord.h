#pragma once

#include <optional>
#include <string_view>

namespace host_script {

// The words scripts may write for a boolean: true/false, on/off, yes/no (lower case, as the
// command language spells them). Anything else has no boolean reading.
std::optional<bool> boolWordValue(std::string_view word);

} // namespace host_script
