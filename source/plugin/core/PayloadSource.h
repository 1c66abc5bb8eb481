#pragma once

// Feeds a payload written with deferred blocks to the Snappy compressor piece by piece: the
// bytes the writer holds are handed out in place, and each deferred block is filled into one
// reused buffer only when the compressor reaches it. The compressed result is the same as
// compressing the whole payload in one piece, byte for byte, but the payload never exists in
// memory as a whole: saving a large manager touches a block's worth of fresh memory instead of
// the whole payload's.

#include "core/BinaryStreamWriter.h"
#include "core/simpleBuffer.h"

#include <snappy-sinksource.h>

#include <cstddef>
#include <vector>

class PayloadSource : public snappy::Source {
public:
    // The writer must outlive the source and stay unchanged while it is read.
    explicit PayloadSource(const BinaryStreamWriter& writer);

    std::size_t Available() const override { return remaining; }
    const char* Peek(std::size_t* length) override;
    void Skip(std::size_t count) override;

private:
    // A run of the payload: bytes the writer holds, or one of its deferred blocks.
    struct Piece {
        const char* inlineBytes;
        const BinaryStreamWriter::DeferredBlock* block;
        std::size_t size;
    };
    // Fills the current piece's block into the buffer, once, when it is first peeked at.
    const char* pieceStart();

    std::vector<Piece> pieces;
    std::size_t pieceIndex = 0;
    std::size_t offsetInPiece = 0;
    std::size_t remaining = 0;
    SimpleBuffer<char> blockBuffer;
    // The piece whose block blockBuffer holds.
    std::size_t filledPiece = static_cast<std::size_t>(-1);
};
