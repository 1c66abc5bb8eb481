#pragma once

// Progress of a long import or export on standard error, only when standard error is a
// terminal and the work has taken more than a second; nothing is written to standard output.
// Cheap to update often: the clock is read at most every few thousand updates.

#include <chrono>
#include <cstdint>
#include <string>

namespace host_interchange {

class ProgressReport {
public:
    explicit ProgressReport(std::string what);
    ~ProgressReport(); // ends the line when anything was shown
    ProgressReport(const ProgressReport&) = delete;
    ProgressReport& operator=(const ProgressReport&) = delete;

    // done out of total units of work.
    void update(std::uint64_t done, std::uint64_t total);

private:
    std::string what;
    bool terminal;
    bool shown = false;
    std::uint32_t calls = 0;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastShown;
};

} // namespace host_interchange
