#pragma once

// Points (three doubles each, from a flat array) sorted into cubic cells of one size, so that
// "which points lie within r of here" visits the 27 cells around a query instead of every
// point. Built once per question; no hashing containers, just one sorted array of cell keys.

#include <cstdint>
#include <vector>

namespace host_detail {

class PointGrid {
public:
    // Grids the points named by `indices` (all points when empty) of `points` (x, y, z per
    // point, kept by pointer: it must outlive the grid). A cell size that is not a positive
    // finite number is taken as 1.
    PointGrid(const double* points, const std::vector<int>& indices, unsigned int pointCount,
              double cellSize);

    // Calls visit(point index, squared distance) for every gridded point within radius of
    // (x, y, z). radius must not exceed the cell size (only neighbouring cells are visited).
    template <typename Visit>
    void forEachWithin(const double* query, double radius, Visit&& visit) const;

    // The gridded point closest to query within radius, or -1.
    int closest(const double* query, double radius) const;

private:
    struct Entry {
        std::uint64_t key;
        int point;
        bool operator<(const Entry& other) const {
            return key != other.key ? key < other.key : point < other.point;
        }
    };
    std::int64_t cellOf(double coordinate) const;
    static std::uint64_t keyOf(std::int64_t x, std::int64_t y, std::int64_t z);
    // Entries of the cell with that key: [first, last).
    void cellRange(std::uint64_t key, std::size_t& first, std::size_t& last) const;

    const double* points;
    double inverseCell = 1.0;
    std::vector<Entry> entries;
};

template <typename Visit>
void PointGrid::forEachWithin(const double* query, double radius, Visit&& visit) const {
    const double radiusSquared = radius * radius;
    const std::int64_t cx = cellOf(query[0]), cy = cellOf(query[1]), cz = cellOf(query[2]);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            for (std::int64_t dz = -1; dz <= 1; ++dz) {
                std::size_t first = 0, last = 0;
                cellRange(keyOf(cx + dx, cy + dy, cz + dz), first, last);
                for (std::size_t e = first; e < last; ++e) {
                    const double* p = points + 3 * std::size_t(entries[e].point);
                    const double ex = p[0] - query[0], ey = p[1] - query[1], ez = p[2] - query[2];
                    const double d2 = ex * ex + ey * ey + ez * ez;
                    if (d2 <= radiusSquared)
                        visit(entries[e].point, d2);
                }
            }
        }
    }
}

} // namespace host_detail
