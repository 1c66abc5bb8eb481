#pragma once

// Reads stored layer data from a memory buffer. The data comes from scene files, so nothing in
// it is trusted: every read is checked against the end of the buffer, and counts read from the
// data are checked against the bytes left before anything is allocated for them. A read past
// the end throws StoredDataError and leaves the position where it was.

#include "core/StoredDataError.h"
#include "core/StreamHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

class BinaryStreamReader : public StreamHandler {
public:
    BinaryStreamReader(const char* data, std::size_t size, DataVersion version)
        : StreamHandler(version), position(data), end(data + size) {}

    template <typename T>
    T readValue() {
        static_assert(std::is_same<T, unsigned int>::value || std::is_same<T, double>::value ||
                          std::is_same<T, bool>::value,
                      "stored values are unsigned int, double or bool");
        if (std::is_same<T, bool>::value)
            return static_cast<T>(*take(1) & 1);
        T value;
        std::memcpy(&value, take(sizeof(T)), sizeof(T));
        return value;
    }
    // A 32-bit value that means "on" only when it is exactly 1.
    bool readBool() { return readValue<unsigned int>() == 1; }
    std::string readString();
    template <typename T>
    void readBuffer(T* destination, std::size_t count) {
        static_assert(std::is_trivially_copyable<T>::value, "raw copies only");
        requireElements(count, sizeof(T), "buffer");
        std::memcpy(destination, take(count * sizeof(T)), count * sizeof(T));
    }

    // The next count bytes, in place; the position moves past them.
    const char* take(std::size_t count);
    // Throws unless count elements of elementSize bytes are left. Call it with every count
    // read from the data before allocating for it.
    void requireElements(std::uint64_t count, std::size_t elementSize, const char* what) const;

    std::size_t remaining() const { return static_cast<std::size_t>(end - position); }

private:
    const char* position;
    const char* end;
};
