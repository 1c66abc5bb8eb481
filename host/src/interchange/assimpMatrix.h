#pragma once

// The reader library's matrices are for column vectors (p' = M p), stored row by row; the
// host's are for row vectors (p' = p M). One is the transpose of the other, and products
// reverse their order: the library's parent * local is the host's local * parent.

#include "ImportedAsset.h"

#include <assimp/matrix4x4.h>
#include <maya/MMatrix.h>

namespace host_interchange {

inline MMatrix hostMatrix(const aiMatrix4x4& m) {
    MMatrix out;
    for (unsigned int r = 0; r < 4; ++r) {
        for (unsigned int c = 0; c < 4; ++c)
            out(r, c) = m[c][r];
    }
    return out;
}

} // namespace host_interchange
