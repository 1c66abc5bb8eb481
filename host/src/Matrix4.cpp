/*
 * Determinants come from cofactor expansion. The inverse comes from Gauss-Jordan elimination on a
 * working copy, with a singularity threshold scaled to the matrix's largest element.
 */
#include "Matrix4.h"

#include <utility>

namespace host_detail {

namespace {

// Determinant of the 3x3 submatrix on rows r0, r1, r2 and columns c0, c1, c2, expanded along row
// r0.
double minor3(const double m[4][4], int r0, int r1, int r2, int c0, int c1, int c2) {
    return m[r0][c0] * (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) -
           m[r0][c1] * (m[r1][c0] * m[r2][c2] - m[r1][c2] * m[r2][c0]) +
           m[r0][c2] * (m[r1][c0] * m[r2][c1] - m[r1][c1] * m[r2][c0]);
}

// std::fmax returns the other argument when one is NaN, so NaN elements do not raise the scale.
double largestMagnitude(const double m[4][4]) {
    double largest = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            largest = std::fmax(largest, std::fabs(m[r][c]));
    return largest;
}

// Pivots below this fraction of the largest element count as zero: elimination leaves
// rounding noise of about that size where an exact computation would leave 0.
constexpr double SINGULAR_PIVOT_RATIO = 1.0e-14;

} // namespace

double determinant3(const double m[4][4]) {
    return minor3(m, 0, 1, 2, 0, 1, 2);
}

// Expansion along row 0: each minor drops row 0 and that term's column, and the signs alternate.
double determinant4(const double m[4][4]) {
    return m[0][0] * minor3(m, 1, 2, 3, 1, 2, 3) - m[0][1] * minor3(m, 1, 2, 3, 0, 2, 3) +
           m[0][2] * minor3(m, 1, 2, 3, 0, 1, 3) - m[0][3] * minor3(m, 1, 2, 3, 0, 1, 2);
}

bool invert4(const double m[4][4], double out[4][4]) {
    const double scale = largestMagnitude(m);
    if (!(scale > 0.0) || !std::isfinite(scale))
        return false;
    // With a largest element of 1e6, pivots of 1e-8 or less count as zero.
    const double smallestPivot = scale * SINGULAR_PIVOT_RATIO;
    // Each row operation on work is repeated on inverse, so once work reaches identity, inverse
    // holds the result. out is written only after success, so out may be m itself.
    double work[4][4];
    double inverse[4][4];
    copyMatrix4(m, work);
    setIdentity4(inverse);
    for (int col = 0; col < 4; ++col) {
        int pivotRow = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(work[r][col]) > std::fabs(work[pivotRow][col]))
                pivotRow = r;
        if (!(std::fabs(work[pivotRow][col]) > smallestPivot))
            return false;
        if (pivotRow != col) {
            std::swap(work[pivotRow], work[col]);
            std::swap(inverse[pivotRow], inverse[col]);
        }
        // The pivot is read once because dividing the row turns work[col][col] into 1 partway
        // through the loop.
        const double pivot = work[col][col];
        for (int c = 0; c < 4; ++c) {
            work[col][c] /= pivot;
            inverse[col][c] /= pivot;
        }
        // Clearing the column in the rows above as well as below leaves work diagonal, so no
        // back-substitution follows.
        for (int r = 0; r < 4; ++r) {
            if (r == col)
                continue;
            const double factor = work[r][col];
            for (int c = 0; c < 4; ++c) {
                work[r][c] -= factor * work[col][c];
                inverse[r][c] -= factor * inverse[col][c];
            }
        }
    }
    copyMatrix4(inverse, out);
    return true;
}

} // namespace host_detail
