/*
 * The constructor cuts the payload into pieces in payload order: inline runs of the writer's bytes
 * and deferred blocks. Peek hands out the rest of the current piece. A block is filled into the
 * shared buffer the first time its piece is peeked at. Skip moves the position forward across
 * pieces and counts down what remains. The position and the filled-piece marker are shared state,
 * so the compressor's alternating Peek and Skip calls drive the whole walk.
 */
#include "core/PayloadSource.h"

#include "core/assertions.h"

#include <algorithm>

PayloadSource::PayloadSource(const BinaryStreamWriter& writer) : remaining(writer.payloadSize()) {
    std::size_t inlineDone = 0;
    std::size_t largestBlock = 0;
    // Blocks are taken in the writer's order, each inserted at its inline offset. For example, 100
    // inline bytes and one 1000-byte block at offset 40 give pieces of 40 inline bytes, then 1000
    // block bytes, then 60 inline bytes.
    for (const BinaryStreamWriter::DeferredBlock& block : writer.getDeferredBlocks()) {
        // No empty inline piece is made when a block starts at 0 or two blocks share an offset.
        if (block.inlineOffset > inlineDone)
            pieces.push_back(
                {writer.data() + inlineDone, nullptr, block.inlineOffset - inlineDone});
        inlineDone = block.inlineOffset;
        pieces.push_back({nullptr, &block, block.size});
        largestBlock = std::max(largestBlock, block.size);
    }
    if (writer.size() > inlineDone)
        pieces.push_back({writer.data() + inlineDone, nullptr, writer.size() - inlineDone});
    // Allocated once for the largest block: the next blocks reuse pages already mapped.
    blockBuffer.resize(largestBlock);
}

const char* PayloadSource::pieceStart() {
    const Piece& piece = pieces[pieceIndex];
    if (piece.block == nullptr)
        return piece.inlineBytes;
    // Repeated peeks at the same piece fill it only once; reaching a later block overwrites the
    // buffer.
    if (filledPiece != pieceIndex) {
        piece.block->fill(blockBuffer.get());
        filledPiece = pieceIndex;
    }
    return blockBuffer.get();
}

const char* PayloadSource::Peek(std::size_t* length) {
    // After everything is skipped, pieceIndex equals the piece count, so the pieces are not
    // touched here.
    if (remaining == 0) {
        *length = 0;
        return nullptr;
    }
    *length = pieces[pieceIndex].size - offsetInPiece;
    return pieceStart() + offsetInPiece;
}

void PayloadSource::Skip(std::size_t count) {
    VRDL2_ASSERT(count <= remaining);
    remaining -= count;
    while (count > 0) {
        const std::size_t left = pieces[pieceIndex].size - offsetInPiece;
        const std::size_t step = std::min(count, left);
        offsetInPiece += step;
        count -= step;
        // Finishing a piece moves to the next one. With pieces of 40 and 1000 bytes and offset 30,
        // Skip(20) takes 10 to finish the first piece and 10 into the second, ending at offset 10.
        if (offsetInPiece == pieces[pieceIndex].size) {
            ++pieceIndex;
            offsetInPiece = 0;
        }
    }
}
