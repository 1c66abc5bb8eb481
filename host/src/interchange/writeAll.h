#pragma once

// Writing a whole buffer to a file descriptor: write may take part of it, or be interrupted by
// a signal before writing anything, so it is called again until all is written.

#include <cstddef>

namespace host_interchange {

// False when write fails (errno tells why) or writes nothing.
bool writeAll(int descriptor, const void* data, std::size_t size);

} // namespace host_interchange
