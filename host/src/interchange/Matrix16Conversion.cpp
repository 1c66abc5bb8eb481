/*
 * Copies between a row-major array of 16 doubles and a host matrix, entry for entry, with no
 * transpose. Entry [1][2] is values[6].
 */
#include "Matrix16Conversion.h"

namespace host_interchange {

MMatrix toMatrix(const Matrix16& values) {
    MMatrix matrix;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            matrix[r][c] = values[std::size_t(r * 4 + c)];
    }
    return matrix;
}

Matrix16 toMatrix16(const MMatrix& matrix) {
    Matrix16 values;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            values[std::size_t(r * 4 + c)] = matrix[r][c];
    }
    return values;
}

} // namespace host_interchange
