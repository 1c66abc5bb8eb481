#pragma once

// Writes stored layer data into memory: values as their little-endian bytes, strings with a
// 32-bit length. Always writes the current version's layout.
//
// Bulk arrays (weight columns, masks) are written as blocks filled by a callback. By default a
// block is filled at once, so data() holds the whole payload. A writer made with
// DEFER_BLOCKS only notes where each block goes: PayloadSource then fills them one at a time
// into a reused buffer while the payload is compressed, so a payload of hundreds of megabytes
// never has to exist in memory as a whole.

#include "core/StreamHandler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "stored layer data is written as the in-memory bytes of little-endian values");

class BinaryStreamWriter : public StreamHandler {
public:
    enum BlockMode { FILL_BLOCKS, DEFER_BLOCKS };
    using BlockFiller = std::function<void(char*)>;
    // A block's place in the payload: it follows the first inlineOffset bytes of data().
    struct DeferredBlock {
        std::size_t inlineOffset;
        std::size_t size;
        BlockFiller fill;
    };

    explicit BinaryStreamWriter(BlockMode mode = FILL_BLOCKS)
        : StreamHandler(DATA_VERSION_CURRENT), deferBlocks(mode == DEFER_BLOCKS) {}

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

    // count bytes that fill writes, all of them, given where they go. Captures of fill must
    // stay valid until the payload has been read (deferred blocks are filled late).
    void writeBlock(std::size_t count, BlockFiller fill);

    // Makes room for count more bytes and returns where they go; the caller fills all of them.
    char* extend(std::size_t count);
    // Grows the capacity ahead of a known amount of writing.
    void reserve(std::size_t capacity);

    // The bytes held in memory: the whole payload unless blocks are deferred.
    const char* data() const { return bytes.get(); }
    std::size_t size() const { return length; }
    // The payload's size, deferred blocks included.
    std::size_t payloadSize() const { return length + deferredBytes; }
    bool defersBlocks() const { return deferBlocks; }
    const std::vector<DeferredBlock>& getDeferredBlocks() const { return deferred; }

private:
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
    std::size_t capacity = 0;
    bool deferBlocks = false;
    std::vector<DeferredBlock> deferred;
    std::size_t deferredBytes = 0;
};
