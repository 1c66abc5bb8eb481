/*
 * Reads and writes the scene file's little-endian binary form. BinaryWriter appends scalars,
 * arrays, vectors with a 64-bit count and strings with a 32-bit length to a byte string.
 * BinaryReader reads the same forms from a string_view, with a cursor bounded by the data's end or
 * by a chunk end set with setEnd. Each read checks the bytes left before copying and returns false
 * when they are short. On big-endian hosts each value is byte-swapped.
 */
#pragma once

// Little-endian reading and writing of the binary scene form. The reader checks every read
// against the bytes that are left and reports where it stopped, so that a count in a file can
// be validated before anything is allocated for it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace host_scenefile {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
// Detected from the compiler's byte-order macro; without it, the host is taken as little-endian.
constexpr bool kLittleEndianHost = false;
#else
constexpr bool kLittleEndianHost = true;
#endif

template <typename T>
T swapBytes(T value) {
    // The bytes are reversed in a buffer through memcpy, which works for floating-point types as
    // well as integers.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

class BinaryWriter {
public:
    std::string bytes;

    template <typename T>
    void put(T value) {
        static_assert(std::is_arithmetic_v<T>);
        if (!kLittleEndianHost)
            value = swapBytes(value);
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    template <typename T>
    void putArray(const T* values, std::size_t count) {
        if (count == 0)
            return;
        if (kLittleEndianHost) {
            // On a little-endian host the array's memory already has the file's layout, so one
            // append suffices.
            bytes.append(reinterpret_cast<const char*>(values), count * sizeof(T));
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            put(values[i]);
    }
    template <typename T>
    void putCounted(const std::vector<T>& values) {
        // The count is always written as 64 bits, whatever the width of size_t; getCounted reads
        // it back.
        put<std::uint64_t>(values.size());
        putArray(values.data(), values.size());
    }
    void putString(std::string_view text) {
        put<std::uint32_t>(static_cast<std::uint32_t>(text.size()));
        bytes.append(text.data(), text.size());
    }
};

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : data(bytes) {}

    std::size_t offset() const { return pos; }
    // Measured against the lesser of the chunk end and the data size, so a chunk end past the data
    // has no effect.
    std::size_t remaining() const { return limit() - pos; }
    // Reads stop at end (a chunk's end) until it is lifted again.
    void setEnd(std::size_t end) { chunkEnd = end; }
    void clearEnd() { chunkEnd = std::string_view::npos; }

    template <typename T>
    bool get(T& out) {
        if (remaining() < sizeof(T))
            return false;
        std::memcpy(&out, data.data() + pos, sizeof(T));
        if (!kLittleEndianHost)
            out = swapBytes(out);
        pos += sizeof(T);
        return true;
    }
    // count elements; false (nothing allocated) when fewer bytes are left than they need.
    template <typename T>
    bool getArray(std::size_t count, std::vector<T>& out) {
        // Dividing instead of multiplying count by sizeof(T) avoids overflow on a huge count from
        // a file; with 10 bytes left and 4-byte elements, a count of 3 fails because 10 / 4 = 2.
        if (count > remaining() / sizeof(T))
            return false;
        out.resize(count);
        if (count == 0)
            return true;
        if (kLittleEndianHost) {
            std::memcpy(out.data(), data.data() + pos, count * sizeof(T));
            pos += count * sizeof(T);
            return true;
        }
        for (T& value : out)
            get(value);
        return true;
    }
    template <typename T>
    bool getCounted(std::vector<T>& out) {
        std::uint64_t count = 0;
        // Checking the count against the bytes left before narrowing to size_t rejects absurd
        // counts early; the count's own 8 bytes are consumed even when getArray then fails.
        return get(count) && count <= remaining() && getArray(static_cast<std::size_t>(count), out);
    }
    bool getString(std::string& out) {
        std::uint32_t length = 0;
        if (!get(length) || length > remaining())
            return false;
        out.assign(data.data() + pos, length);
        pos += length;
        return true;
    }
    bool getBytes(std::size_t count, std::string_view& out) {
        if (count > remaining())
            return false;
        // The result views the reader's data, so it is valid only while those bytes exist.
        out = data.substr(pos, count);
        pos += count;
        return true;
    }

private:
    std::size_t limit() const { return chunkEnd < data.size() ? chunkEnd : data.size(); }

    std::string_view data;
    std::size_t pos = 0;
    std::size_t chunkEnd = std::string_view::npos;
};

} // namespace host_scenefile
