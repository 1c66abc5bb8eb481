#pragma once

// Mesh positions must be finite numbers: a NaN or an infinity would poison every distance,
// bounding box and closest-point search computed from the mesh. Every way positions enter
// the host (scene files, commands, the mesh function set) checks them with this.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host_detail {

// The first vertex of a flat x, y, z array with a coordinate that is not finite.
std::optional<std::size_t> firstNonFinitePoint(const double* xyz, std::size_t valueCount);
inline std::optional<std::size_t> firstNonFinitePoint(const std::vector<double>& xyz) {
    return firstNonFinitePoint(xyz.data(), xyz.size());
}

// "vertex N: position is not a finite number (X Y Z)", point being that vertex's x, y, z.
std::string nonFinitePointMessage(std::size_t vertex, const double* point);
// The same for the first such vertex of a flat array, which must have one.
std::string nonFinitePointMessage(const std::vector<double>& xyz);

} // namespace host_detail
