/*
 * Appends values and raw bytes to a growing buffer, where extend hands out the next bytes and
 * grows the buffer when needed.
 */
#include "core/BinaryStreamWriter.h"

#include <algorithm>

void BinaryStreamWriter::writeString(const std::string& text) {
    // The text is written as its length followed by its bytes, with no terminator.
    writeValue(static_cast<unsigned int>(text.size()));
    writeBytes(text.data(), text.size());
}

void BinaryStreamWriter::writeBytes(const void* source, std::size_t count) {
    if (count == 0)
        return;
    std::memcpy(extend(count), source, count);
}

void BinaryStreamWriter::writeBlock(std::size_t count, BlockFiller fill) {
    if (count == 0)
        return;
    if (!deferBlocks) {
        fill(extend(count));
        return;
    }
    // When deferBlocks is set, the filler is stored with the current length and its byte count
    // instead of being called. The buffer does not grow here, and deferredBytes keeps the total of
    // these counts.
    deferred.push_back(DeferredBlock{length, count, std::move(fill)});
    deferredBytes += count;
}

char* BinaryStreamWriter::extend(std::size_t count) {
    // Growth is at least twofold: with capacity 16, length 10 and count 20, it reserves max(30,
    // 32) = 32 bytes.
    if (length + count > capacity)
        reserve(std::max(length + count, capacity * 2));
    char* position = bytes.get() + length;
    length += count;
    return position;
}

void BinaryStreamWriter::reserve(std::size_t newCapacity) {
    if (newCapacity <= capacity)
        return;
    // Uninitialized on purpose: every byte is written before it is read, and payloads of
    // hundreds of megabytes should not be cleared first.
    std::unique_ptr<char[]> grown(new char[newCapacity]);
    // Only the bytes already in use are copied to the new buffer.
    if (length > 0)
        std::memcpy(grown.get(), bytes.get(), length);
    bytes = std::move(grown);
    capacity = newCapacity;
}
