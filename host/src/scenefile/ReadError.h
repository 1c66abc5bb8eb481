#pragma once

#include <cstddef>
#include <string>

namespace host_scenefile {

// Where a file is malformed (line or byte offset) and what is wrong there.
struct ReadError {
    std::size_t location = 0;
    std::string what;
};

} // namespace host_scenefile
