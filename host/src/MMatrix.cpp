/*
 * Implements MMatrix arithmetic, comparison, inversion and conversion by calling host_detail's 4x4
 * helpers on the matrix member. The compound operators change the matrix in place. The binary
 * operators copy the left side and apply the compound form, so both share one implementation.
 */
#include <maya/MMatrix.h>

#include "Matrix4.h"

#include <ostream>

// identity is a default-constructed MMatrix.
const MMatrix MMatrix::identity;

MMatrix::MMatrix(const double values[4][4]) {
    host_detail::copyMatrix4(values, matrix);
}
MMatrix::MMatrix(const float values[4][4]) {
    host_detail::copyMatrix4(values, matrix);
}

MMatrix MMatrix::operator*(const MMatrix& right) const {
    MMatrix product;
    host_detail::multiply4(matrix, right.matrix, product.matrix);
    return product;
}

MMatrix& MMatrix::operator*=(const MMatrix& right) {
    host_detail::multiply4(matrix, right.matrix, matrix);
    return *this;
}

MMatrix MMatrix::operator*(double scale) const {
    // Copies first so that the left side is left unchanged.
    MMatrix result(*this);
    return result *= scale;
}

MMatrix& MMatrix::operator*=(double scale) {
    host_detail::scale4(matrix, scale);
    return *this;
}

MMatrix MMatrix::operator+(const MMatrix& right) const {
    MMatrix result(*this);
    return result += right;
}

MMatrix& MMatrix::operator+=(const MMatrix& right) {
    // Adding and subtracting share accumulate4; the last argument is the sign applied to right.
    host_detail::accumulate4(matrix, right.matrix, +1);
    return *this;
}

MMatrix MMatrix::operator-(const MMatrix& right) const {
    MMatrix result(*this);
    return result -= right;
}

MMatrix& MMatrix::operator-=(const MMatrix& right) {
    host_detail::accumulate4(matrix, right.matrix, -1);
    return *this;
}

bool MMatrix::operator==(const MMatrix& other) const {
    // Exact element comparison; isEquivalent allows the given tolerance instead.
    return host_detail::equal4(matrix, other.matrix);
}

bool MMatrix::isEquivalent(const MMatrix& other, double tolerance) const {
    return host_detail::equivalent4(matrix, other.matrix, tolerance);
}

MMatrix MMatrix::inverse() const {
    MMatrix result;
    // invert4's success flag is not used here; isSingular is the way to learn it.
    host_detail::invert4(matrix, result.matrix);
    return result;
}

MMatrix MMatrix::transpose() const {
    MMatrix result;
    host_detail::transpose4(matrix, result.matrix);
    return result;
}

double MMatrix::det4x4() const {
    return host_detail::determinant4(matrix);
}
double MMatrix::det3x3() const {
    return host_detail::determinant3(matrix);
}

bool MMatrix::isSingular() const {
    // Runs a full inversion into scratch storage and reports whether it failed.
    double unused[4][4];
    return !host_detail::invert4(matrix, unused);
}

MMatrix& MMatrix::setToIdentity() {
    host_detail::setIdentity4(matrix);
    return *this;
}

MMatrix& MMatrix::setToProduct(const MMatrix& left, const MMatrix& right) {
    host_detail::multiply4(left.matrix, right.matrix, matrix);
    return *this;
}

MStatus MMatrix::get(double dest[4][4]) const {
    host_detail::copyMatrix4(matrix, dest);
    return MS::kSuccess;
}

MStatus MMatrix::get(float dest[4][4]) const {
    host_detail::copyMatrix4(matrix, dest);
    return MS::kSuccess;
}

// Prints rows as nested brackets, so identity appears as [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1,
// 0], [0, 0, 0, 1]].
std::ostream& operator<<(std::ostream& out, const MMatrix& matrix) {
    out << '[';
    for (int r = 0; r < 4; ++r) {
        out << (r > 0 ? ", [" : "[");
        for (int c = 0; c < 4; ++c)
            out << (c > 0 ? ", " : "") << matrix.matrix[r][c];
        out << ']';
    }
    return out << ']';
}
