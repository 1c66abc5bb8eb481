/*
 * Runs a read in a forked child and streams its answer back through a pipe. The child runs the
 * work, writes one tag byte and then the bytes or the error text, and leaves with _exit. Meanwhile
 * the parent reads whatever is available every few milliseconds and samples the child's resident
 * memory from /proc, killing the child with SIGKILL once it passes the limit. After the pipe
 * closes, the parent reaps the child and decides the outcome from the overBudget flag, the exit
 * status and the tag byte. readMemoryBudget sizes the budget from the file's size.
 */
#include "isolatedRead.h"

#include "writeAll.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace host_interchange {

namespace {

// Kept short so that memory is still sampled often while the child is busy and sends nothing.
constexpr int kPollMilliseconds = 5;

// Resident bytes of a process, 0 when they cannot be read.
std::size_t residentBytes(pid_t pid) {
    char path[64];
    // The second field of statm is the resident size in pages; it is multiplied by the page size,
    // so 1000 pages of 4096 bytes give 4096000.
    std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (!file)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    return read == 2 ? static_cast<std::size_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// In the child: the work, then one tag byte ('b' bytes, 'e' error) and the text.
[[noreturn]] void
runChild(int fd, const std::function<bool(std::string& bytes, std::string& error)>& work) {
    std::string bytes, error;
    bool ok = false;
    try {
        ok = work(bytes, error);
    } catch (const std::exception& e) {
        error = std::string("the reader failed: ") + e.what();
    } catch (...) {
        error = "the reader failed";
    }
    const char tag = ok ? 'b' : 'e';
    const std::string& text = ok ? bytes : error;
    // A failed write exits with 1, which the parent reports as no answer even if part of the text
    // arrived.
    const bool sent = writeAll(fd, &tag, 1) && writeAll(fd, text.data(), text.size());
    ::close(fd);
    ::_exit(sent ? 0 : 1);
}

std::string megabytes(std::size_t bytes) {
    return std::to_string(bytes >> 20) + " MB";
}

} // namespace

// Example: a 10 MB file gives 2560 MB, above the 1 GiB floor, and on an 8 GiB machine it stays
// below the 4 GiB half. The SIZE_MAX >> 8 test keeps the multiplication by 256 from overflowing.
// On a machine with less than 2 GiB, half wins over the floor.
std::size_t readMemoryBudget(std::size_t fileBytes) {
    const std::size_t floor = std::size_t(1) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    const std::size_t half =
        pages > 0 && pageSize > 0 ? std::size_t(pages) * std::size_t(pageSize) / 2 : floor;
    std::size_t budget = fileBytes > (SIZE_MAX >> 8) ? SIZE_MAX : fileBytes * 256;
    budget = budget < floor ? floor : budget;
    return budget > half ? half : budget;
}

bool isolatedRead(const std::function<bool(std::string& bytes, std::string& error)>& work,
                  std::size_t budgetBytes, std::string& bytes, std::string& error) {
    int fds[2];
    if (::pipe(fds) != 0) {
        error = std::string("cannot start the reader: ") + std::strerror(errno);
        return false;
    }
    std::fflush(nullptr); // nothing buffered is written twice
    // The child starts with this process's pages (shared until written), which count as its
    // resident memory too: the budget is what it adds.
    const std::size_t limit = residentBytes(::getpid()) + budgetBytes;
    const pid_t child = ::fork();
    if (child < 0) {
        error = std::string("cannot start the reader: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    // runChild never returns, so the child never reaches the parent's loop below.
    if (child == 0) {
        ::close(fds[0]);
        runChild(fds[1], work);
    }
    ::close(fds[1]);
    std::string received;
    bool overBudget = false;
    char buffer[1 << 16];
    for (;;) {
        pollfd wait{fds[0], POLLIN, 0};
        // Times out after kPollMilliseconds so that the memory check below runs even when no data
        // came.
        const int ready = ::poll(&wait, 1, kPollMilliseconds);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 is end of file, once the child has closed its end or exited; a read
            // error also ends the loop.
            if (got <= 0)
                break; // the child closed its end
            received.append(buffer, static_cast<std::size_t>(got));
        }
        // Checked on every pass, whether data arrived or the poll timed out, so a child that
        // allocates without writing is still stopped.
        if (residentBytes(child) > limit) {
            overBudget = true;
            ::kill(child, SIGKILL);
            break;
        }
    }
    ::close(fds[0]);
    int status = 0;
    // Reaps the child in every case, including after SIGKILL, retrying when a signal interrupts
    // the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (overBudget) {
        error = "reading it needs more than " + megabytes(budgetBytes) + " of memory";
        return false;
    }
    // A clean exit with nothing received also fails, because without the tag byte there is no
    // answer.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.empty()) {
        error = WIFSIGNALED(status)
                    ? "the reader stopped on signal " + std::to_string(WTERMSIG(status))
                    : std::string("the reader stopped without an answer");
        return false;
    }
    // The first byte is runChild's tag; the rest is the error text or, after erasing the tag, the
    // payload.
    if (received[0] == 'e') {
        error = received.substr(1);
        return false;
    }
    received.erase(0, 1);
    bytes = std::move(received);
    return true;
}

} // namespace host_interchange
