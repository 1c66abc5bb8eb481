#include "core/tools/ReplacingFile.h"

#include <atomic>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace ImportExport {

namespace {

// Names already taken (by a crashed earlier run, say) are skipped rather than overwritten.
constexpr int NAME_ATTEMPTS = 100;

std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned int> counter{0};
    return target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

} // namespace

ReplacingFile::ReplacingFile(std::string target) : target(std::move(target)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

int ReplacingFile::open() {
    for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
        temporary = temporaryName(target);
        // 0666 under the umask: the file gets the permissions a plain create would give it.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return 0;
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    temporary.clear();
    return error;
}

int ReplacingFile::commit() {
    if (fd < 0)
        return EBADF;
    // close reports write-back errors of some file systems that write did not.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discard();
        return error;
    }
    temporary.clear();
    return 0;
}

void ReplacingFile::discard() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}

} // namespace ImportExport
