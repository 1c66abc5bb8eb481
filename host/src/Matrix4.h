#pragma once

// 4x4 matrix algorithms shared by the double and single precision matrix types. Products,
// determinants and inverses are computed in double precision for both.

#include <cmath>

namespace host_detail {

template <typename Out, typename In>
void copyMatrix4(const In in[4][4], Out out[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = static_cast<Out>(in[r][c]);
}

template <typename T>
void setIdentity4(T m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? T(1) : T(0);
}

// out may be a or b.
template <typename T>
void multiply4(const T a[4][4], const T b[4][4], T out[4][4]) {
    double product[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a[r][k]) * static_cast<double>(b[k][c]);
            product[r][c] = sum;
        }
    copyMatrix4(product, out);
}

template <typename T>
bool equivalent4(const T a[4][4], const T b[4][4], T tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a[r][c] - b[r][c]) <= tolerance))
                return false;
    return true;
}

template <typename T>
bool equal4(const T a[4][4], const T b[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a[r][c] != b[r][c])
                return false;
    return true;
}

template <typename T, typename S>
void scale4(T m[4][4], S scale) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] *= scale;
}

// sign +1 adds b to a, -1 subtracts it.
template <typename T>
void accumulate4(T a[4][4], const T b[4][4], int sign) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a[r][c] += sign > 0 ? b[r][c] : -b[r][c];
}

template <typename T>
void transpose4(const T m[4][4], T out[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[c][r] = m[r][c];
}

double determinant4(const double m[4][4]);
double determinant3(const double m[4][4]);
// Gauss-Jordan elimination with partial pivoting; false, with out untouched, when m is
// singular to working precision.
bool invert4(const double m[4][4], double out[4][4]);

} // namespace host_detail
