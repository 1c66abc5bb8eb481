#pragma once

// The rows of a vertex x influence weight matrix written since a point in time, so that a
// deformer that kept its last output can deform again only the vertices whose weights changed.
//
// Every noted row gets the next serial number; a reader remembers readerTime() when it has
// caught up and later asks for the rows noted since. Writes that touch too much at once (a whole
// array replaced, more rows than the record keeps) are noted as "everything changed": readers from
// before then are told that the rows are not known and evaluate everything.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host_detail {

class RowChangeLog {
public:
    // The rows noted since a serial number, in the order noted (a row may repeat).
    struct Rows {
        const unsigned int* data = nullptr;
        std::size_t size = 0;
    };

    // The serial number of the next change.
    std::uint64_t now() const { return base + rows.size(); }
    // now(), for a reader that has seen every change so far: a row noted from here on is new
    // to it even when it is the row noted last.
    std::uint64_t readerTime() {
        readAt = now();
        return readAt;
    }
    // A row's values changed. rowCount (the rows the matrix holds) bounds the record: past
    // max(kMinKept, rowCount / 2) rows it turns into "everything changed".
    void note(unsigned int row, std::size_t rowCount);
    void noteEverything();
    // The rows noted since serial (now() of an earlier time); false when they are not known.
    bool since(std::uint64_t serial, Rows& out) const;
    // No reader will ask about serial numbers before this one any more.
    void forgetBefore(std::uint64_t serial);

    static constexpr std::size_t kMinKept = 4096;

private:
    // Serial number of rows[0]; readers from before knownFrom get "not known".
    std::uint64_t base = 0;
    std::uint64_t knownFrom = 0;
    // The last readerTime(): entries before it must stay as they are.
    std::uint64_t readAt = 0;
    std::vector<unsigned int> rows;
};

} // namespace host_detail
