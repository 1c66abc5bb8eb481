/*
 * Finds the first vertex of a flat x, y, z array whose coordinates are not all finite, and formats
 * the error message naming it.
 */
#include "finitePoints.h"

#include <cmath>
#include <sstream>

namespace host_detail {

std::optional<std::size_t> firstNonFinitePoint(const double* xyz, std::size_t valueCount) {
    for (std::size_t i = 0; i < valueCount; ++i) {
        if (!std::isfinite(xyz[i]))
            return i / 3;
    }
    return std::nullopt;
}

std::string nonFinitePointMessage(std::size_t vertex, const double* point) {
    std::ostringstream text;
    text << "vertex " << vertex << ": position is not a finite number (" << point[0] << " "
         << point[1] << " " << point[2] << ")";
    return text.str();
}

std::string nonFinitePointMessage(const std::vector<double>& xyz) {
    // With no such vertex the message falls back to vertex 0.
    const std::size_t vertex = firstNonFinitePoint(xyz).value_or(0);
    return nonFinitePointMessage(vertex, xyz.data() + 3 * vertex);
}

} // namespace host_detail
