/*
 * Calls write repeatedly until the whole buffer is written, continuing after partial writes and
 * retrying calls interrupted before writing anything.
 */
#include "writeAll.h"

#include <cerrno>
#include <unistd.h>

namespace host_interchange {

bool writeAll(int descriptor, const void* data, std::size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write counts as failure, so the loop cannot spin without progress.
        if (written <= 0)
            return false;
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace host_interchange
