#pragma once

// Reading a glTF accessor into plain numbers, after checking it against its buffer view and
// buffer: the counts, offsets and strides a file gives decide what is read, so every one is
// checked before a byte is touched or an array is sized. Normalized integers become floats
// in [0, 1] or [-1, 1] as glTF defines; sparse accessors are applied over their base.

#include <tiny_gltf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace host_interchange {

// The component types an attribute may use.
enum AccessorKinds : unsigned {
    kFloat = 1u << 0,
    kNormalizedUnsigned = 1u << 1, // normalized unsigned byte and short
    kUnsignedInteger = 1u << 2,    // unsigned byte, short and int, not normalized
    kNormalizedSigned = 1u << 3,   // normalized byte and short
};

// Largest element count of an accessor without a buffer view (all zeros): the file holds
// nothing that bounds it.
constexpr std::size_t kMaxZeroAccessorCount = std::size_t(1) << 24;

// Reads accessor `index` of type `type` (TINYGLTF_TYPE_...) whose component type is one of
// `kinds`: count() elements of components(type) values, element after element. On failure
// returns false and sets error (which names `what`, e.g. "POSITION of mesh 2").
bool readAccessor(const tinygltf::Model& model, int index, int type, unsigned kinds,
                  const std::string& what, std::vector<double>& out, std::string& error);
// The same into floats (positions, UVs, weights: what the file holds is float at most).
bool readAccessor(const tinygltf::Model& model, int index, int type, unsigned kinds,
                  const std::string& what, std::vector<float>& out, std::string& error);
// Unsigned integer elements (indices, joints).
bool readAccessor(const tinygltf::Model& model, int index, int type, unsigned kinds,
                  const std::string& what, std::vector<std::uint32_t>& out, std::string& error);

// The element count of an accessor that readAccessor accepts, or 0 when the index is bad.
std::size_t accessorCount(const tinygltf::Model& model, int index);

} // namespace host_interchange
