#include "core/tools/readWholeFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ImportExport {

namespace {

// Growth step for files whose size is not known beforehand (pipes, devices).
constexpr std::size_t READ_CHUNK = std::size_t(1) << 16;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

// Reads until the end of the file into text, which holds `size` valid characters so far.
int readToEnd(int fd, std::vector<char>& text, std::size_t size) {
    while (true) {
        if (text.size() == size)
            text.resize(size + std::max(size, READ_CHUNK));
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    text.resize(size);
    return 0;
}

} // namespace

int readWholeFile(const std::string& path, std::vector<char>& text) {
    text.clear();
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0)
        return errno;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    // A regular file is read in one go, the spare byte seeing its end; others grow as they come.
    if (S_ISREG(info.st_mode) && info.st_size > 0)
        text.resize(static_cast<std::size_t>(info.st_size) + 1);
    const int error = readToEnd(file.get(), text, 0);
    if (error != 0) {
        text.clear();
        return error;
    }
    text.push_back('\0');
    return 0;
}

} // namespace ImportExport
