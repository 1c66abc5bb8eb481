#pragma once

// Reading a glTF accessor into plain numbers, after checking it against its buffer view and
// buffer: the counts, offsets and strides a file gives decide what is read, so every one is
// checked before a byte is touched or an array is sized. Normalized integers become floats
// in [0, 1] or [-1, 1] as glTF defines; sparse accessors are applied over their base.

#include <tiny_gltf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// The same checks, then the values read one by one straight from the buffer (nothing is
// copied; a sparse accessor is read into memory first): for the large attributes, which go
// into the asset in one pass.
class AccessorReader {
public:
    bool open(const tinygltf::Model& model, int index, int type, unsigned kinds,
              const std::string& what, std::string& error);
    std::size_t count() const { return elements; }
    // Elements first .. first + count - 1, all their components, converted in one typed pass
    // (the way to read many).
    void values(std::size_t first, std::size_t count, double* out) const;
    // Component c of element e, converted as readAccessor converts.
    double value(std::size_t e, std::size_t c) const {
        if (data == nullptr)
            return dense.empty() ? 0.0 : dense[e * components + c];
        const unsigned char* at = data + e * stride + c * componentSize;
        switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return double(load<float>(at));
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? double(*at) / 255.0 : double(*at);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return normalized ? double(load<std::uint16_t>(at)) / 65535.0
                              : double(load<std::uint16_t>(at));
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return double(load<std::uint32_t>(at));
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            return std::max(-1.0, double(load<std::int8_t>(at)) / 127.0);
        default:
            return std::max(-1.0, double(load<std::int16_t>(at)) / 32767.0);
        }
    }

private:
    template <typename T>
    static T load(const unsigned char* at) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }
    const unsigned char* data = nullptr; // null: all zeros, or the values in dense
    std::vector<double> dense;
    std::size_t elements = 0, stride = 0, components = 0, componentSize = 0;
    int componentType = 0;
    bool normalized = false;
};

} // namespace host_interchange
