/*
 * Shows a percentage on standard error as one line that overwrites itself. It is throttled three
 * ways: only every 4096th call reads the clock, nothing appears during the first second, and shown
 * lines are at least 200 ms apart. The destructor closes the line with "done" only if something
 * was shown.
 */
#include "ProgressReport.h"

#include <cstdio>
#include <unistd.h>

namespace host_interchange {

namespace {

constexpr std::uint32_t kCallsBetweenClockReads = 4096;
constexpr auto kQuietTime = std::chrono::seconds(1);
constexpr auto kShowEvery = std::chrono::milliseconds(200);

} // namespace

ProgressReport::ProgressReport(std::string what)
    : what(std::move(what)), terminal(isatty(STDERR_FILENO) == 1),
      start(std::chrono::steady_clock::now()), lastShown(start) {}

ProgressReport::~ProgressReport() {
    if (shown)
        std::fprintf(stderr, "\r%s: done\n", what.c_str());
}

void ProgressReport::update(std::uint64_t done, std::uint64_t total) {
    // The uint32 counter wraps after 2^32 calls. 2^32 is a multiple of 4096, so the cadence
    // survives the wrap.
    if (!terminal || ++calls % kCallsBetweenClockReads != 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start < kQuietTime || now - lastShown < kShowEvery)
        return;
    lastShown = now;
    shown = true;
    // A total of zero shows as 100%, avoiding a division by zero.
    const double percent = total == 0 ? 100.0 : 100.0 * double(done) / double(total);
    // The leading \r returns to the start of the line, so each report overwrites the one before
    // it.
    std::fprintf(stderr, "\r%s: %.0f%%", what.c_str(), percent);
    std::fflush(stderr);
}

} // namespace host_interchange
