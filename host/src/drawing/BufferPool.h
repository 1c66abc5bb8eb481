#pragma once

// Host memory behind one shape's vertex and index buffers. Blocks are handed out to fills and
// come back when nothing holds them any more (the buffer was replaced and no redraw record
// shows it), so a shape that fills the same amount of data every redraw writes into memory
// that is already mapped instead of fresh pages.

#include <cstddef>
#include <memory>
#include <vector>

namespace host_viewport {

struct BufferBlock {
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t capacity = 0;
    unsigned long lastFill = 0;
};

class BufferPool {
public:
    // A block of at least byteCount bytes that nothing else holds (the smallest such one), or
    // a new one; null when the memory cannot be had.
    std::shared_ptr<BufferBlock> take(std::size_t byteCount);
    // Ends one fill: free blocks not handed out in this fill or the one before are released
    // (buffers refilled every redraw alternate between two blocks).
    void endFill();
    std::size_t blockCount() const { return blocks.size(); }

private:
    std::vector<std::shared_ptr<BufferBlock>> blocks;
    unsigned long fills = 0;
};

} // namespace host_viewport
