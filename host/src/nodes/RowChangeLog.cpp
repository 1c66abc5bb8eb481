#include "RowChangeLog.h"

#include <algorithm>

namespace host_detail {

void RowChangeLog::note(unsigned int row, std::size_t rowCount) {
    // Writers touch a row through several calls in a row (values, then bits); once a reader
    // has taken its time, the row is noted again for it.
    if (!rows.empty() && rows.back() == row && now() - 1 >= readAt)
        return;
    if (rows.size() >= std::max(kMinKept, rowCount / 2)) {
        noteEverything();
        return;
    }
    rows.push_back(row);
}

void RowChangeLog::noteEverything() {
    // The skipped serial number tells every earlier reader that its rows are not known.
    base = now() + 1;
    knownFrom = base;
    rows.clear();
}

bool RowChangeLog::since(std::uint64_t serial, Rows& out) const {
    if (serial < knownFrom || serial < base || serial > now())
        return false;
    const std::size_t first = static_cast<std::size_t>(serial - base);
    out.data = rows.data() + first;
    out.size = rows.size() - first;
    return true;
}

void RowChangeLog::forgetBefore(std::uint64_t serial) {
    if (serial <= base)
        return;
    const std::size_t drop =
        static_cast<std::size_t>(std::min<std::uint64_t>(serial - base, rows.size()));
    rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(drop));
    base += drop;
    knownFrom = std::max(knownFrom, base);
}

} // namespace host_detail
