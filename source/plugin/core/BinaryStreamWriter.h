#pragma once

// Writes stored layer data into memory: values as their little-endian bytes, strings with a
// 32-bit length. The whole payload is built in memory because it is compressed as one block.
// Always writes the current version's layout.

#include "core/StreamHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "stored layer data is written as the in-memory bytes of little-endian values");

class BinaryStreamWriter : public StreamHandler {
public:
    BinaryStreamWriter() : StreamHandler(DATA_VERSION_CURRENT) {}

    template <typename T>
    void writeValue(const T& value) {
        static_assert(std::is_same<T, unsigned int>::value || std::is_same<T, double>::value ||
                          std::is_same<T, bool>::value,
                      "stored values are unsigned int, double or bool");
        if (std::is_same<T, bool>::value) {
            const unsigned char byte = value ? 1 : 0;
            writeBytes(&byte, 1);
            return;
        }
        writeBytes(&value, sizeof(T));
    }
    void writeString(const std::string& text);
    void writeBytes(const void* source, std::size_t count);

    // Makes room for count more bytes and returns where they go; the caller fills all of them.
    // Lets bulk writers (weight columns) write in place instead of value by value.
    char* extend(std::size_t count);
    // Grows the capacity ahead of a known amount of writing.
    void reserve(std::size_t capacity);

    const char* data() const { return bytes.get(); }
    std::size_t size() const { return length; }

private:
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    std::size_t capacity = 0;
};
