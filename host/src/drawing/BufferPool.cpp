#include "BufferPool.h"

#include <algorithm>
#include <new>

namespace host_viewport {

namespace {

// Even an empty buffer gets an address of its own, so that commit can tell it apart from
// "no data".
constexpr std::size_t kMinimumBlock = 64;

bool isFree(const std::shared_ptr<BufferBlock>& block) {
    return block.use_count() == 1;
}

} // namespace

std::shared_ptr<BufferBlock> BufferPool::take(std::size_t byteCount) {
    const std::size_t wanted = std::max(byteCount, kMinimumBlock);
    std::shared_ptr<BufferBlock>* best = nullptr;
    for (std::shared_ptr<BufferBlock>& block : blocks) {
        if (isFree(block) && block->capacity >= wanted &&
            (best == nullptr || block->capacity < (*best)->capacity))
            best = &block;
    }
    if (best != nullptr) {
        (*best)->lastFill = fills;
        return *best;
    }
    // Not value-initialized: the filler writes every byte it commits, and untouched pages of a
    // large block cost nothing.
    auto block = std::make_shared<BufferBlock>();
    block->bytes.reset(new (std::nothrow) unsigned char[wanted]);
    if (block->bytes == nullptr)
        return nullptr;
    block->capacity = wanted;
    block->lastFill = fills;
    blocks.push_back(block);
    return block;
}

void BufferPool::endFill() {
    const unsigned long current = fills++;
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(),
                                [current](const std::shared_ptr<BufferBlock>& block) {
                                    return isFree(block) && block->lastFill + 1 < current;
                                }),
                 blocks.end());
}

} // namespace host_viewport
