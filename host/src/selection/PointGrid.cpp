#include "PointGrid.h"

#include <algorithm>
#include <cmath>

namespace host_detail {

namespace {
// Cell coordinates are clamped so that far-away or broken (infinite, NaN) positions still
// give a key instead of an overflowing conversion; such points only share cells.
constexpr double kCellLimit = 1e15;
// 21 bits per axis: cells that wrap onto one key merely add candidates that the distance
// test then rejects.
constexpr std::uint64_t kAxisMask = (std::uint64_t(1) << 21) - 1;
} // namespace

PointGrid::PointGrid(const double* points, const std::vector<int>& indices, unsigned int pointCount,
                     double cellSize)
    : points(points) {
    if (std::isfinite(cellSize) && cellSize > 0.0 && std::isfinite(1.0 / cellSize))
        inverseCell = 1.0 / cellSize;
    const std::size_t count = indices.empty() ? pointCount : indices.size();
    entries.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int point = indices.empty() ? static_cast<int>(i) : indices[i];
        const double* p = points + 3 * std::size_t(point);
        entries[i] = {keyOf(cellOf(p[0]), cellOf(p[1]), cellOf(p[2])), point};
    }
    std::sort(entries.begin(), entries.end());
}

std::int64_t PointGrid::cellOf(double coordinate) const {
    const double cell = std::floor(coordinate * inverseCell);
    if (!(cell > -kCellLimit))
        return static_cast<std::int64_t>(-kCellLimit);
    if (!(cell < kCellLimit))
        return static_cast<std::int64_t>(kCellLimit);
    return static_cast<std::int64_t>(cell);
}

std::uint64_t PointGrid::keyOf(std::int64_t x, std::int64_t y, std::int64_t z) {
    return (static_cast<std::uint64_t>(x) & kAxisMask) |
           ((static_cast<std::uint64_t>(y) & kAxisMask) << 21) |
           ((static_cast<std::uint64_t>(z) & kAxisMask) << 42);
}

void PointGrid::cellRange(std::uint64_t key, std::size_t& first, std::size_t& last) const {
    const auto begin = std::lower_bound(entries.begin(), entries.end(), Entry{key, -1});
    auto end = begin;
    while (end != entries.end() && end->key == key)
        ++end;
    first = static_cast<std::size_t>(begin - entries.begin());
    last = static_cast<std::size_t>(end - entries.begin());
}

int PointGrid::closest(const double* query, double radius) const {
    int best = -1;
    double bestDistance = 0.0;
    forEachWithin(query, radius, [&](int point, double d2) {
        if (best < 0 || d2 < bestDistance || (d2 == bestDistance && point < best)) {
            best = point;
            bestDistance = d2;
        }
    });
    return best;
}

} // namespace host_detail
