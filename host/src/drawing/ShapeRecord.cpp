/*
 * Reads one element of a raw stream or index buffer as a double, chosen by its MGeometry data
 * type.
 */
#include "ShapeRecord.h"

#include <cstdint>
#include <cstring>

namespace host_viewport {

namespace {

// Copies sizeof(T) bytes from offset i * sizeof(T) with memcpy, so the buffer need not be aligned
// for T. For example, kFloat with i = 2 reads bytes 8 to 11.
template <typename T>
double read(const unsigned char* bytes, std::size_t i) {
    T value;
    std::memcpy(&value, bytes + i * sizeof(T), sizeof(T));
    return static_cast<double>(value);
}

} // namespace

double valueAt(const unsigned char* bytes, MHWRender::MGeometry::DataType type, std::size_t i) {
    using MHWRender::MGeometry;
    switch (type) {
    case MGeometry::kFloat:
        return read<float>(bytes, i);
    case MGeometry::kDouble:
        return read<double>(bytes, i);
    case MGeometry::kChar:
        return read<signed char>(bytes, i);
    case MGeometry::kUnsignedChar:
        return read<unsigned char>(bytes, i);
    case MGeometry::kInt16:
        return read<std::int16_t>(bytes, i);
    case MGeometry::kUnsignedInt16:
        return read<std::uint16_t>(bytes, i);
    case MGeometry::kInt32:
        return read<std::int32_t>(bytes, i);
    case MGeometry::kUnsignedInt32:
        return read<std::uint32_t>(bytes, i);
    // Any data type not listed gives 0.0.
    default:
        return 0.0;
    }
}

} // namespace host_viewport
