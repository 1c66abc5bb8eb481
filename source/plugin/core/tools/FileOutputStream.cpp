#include "core/tools/FileOutputStream.h"

#include <cerrno>

#include <unistd.h>

namespace ImportExport {

FileOutputStream::FileOutputStream(int fd, std::size_t bufferSize)
    : fd(fd), buffer(bufferSize == 0 ? 1 : bufferSize), current(buffer.data()),
      end(buffer.data() + buffer.size()) {}

void FileOutputStream::Flush() {
    writeAll(buffer.data(), static_cast<std::size_t>(current - buffer.data()));
    current = buffer.data();
}

void FileOutputStream::makeRoom(std::size_t count) {
    Flush();
    // A single string longer than the whole buffer: grow rather than split the reserved run.
    if (buffer.size() < count) {
        buffer.resize(count);
        current = buffer.data();
        end = buffer.data() + buffer.size();
    }
}

void FileOutputStream::writeAll(const char* data, std::size_t size) {
    // After a failure the file is discarded anyway; further writes would only repeat it.
    while (size > 0 && firstError == 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno != EINTR)
                firstError = errno;
            continue;
        }
        if (written == 0) {
            firstError = EIO;
            break;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace ImportExport
