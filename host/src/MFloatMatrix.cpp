/*
 * Implements a 4x4 float matrix on top of shared host_detail helpers, with arithmetic, comparison,
 * inversion, transposition, determinants, copy-out and stream output. Methods that return a new
 * matrix start from a copy or a default-constructed result and call the matching helper, so each
 * operation's logic sits in one helper. Inversion, the singularity test and both determinants
 * first widen the float entries to double through DoubleMatrix, then narrow the result back to
 * float.
 */
#include <maya/MFloatMatrix.h>

#include "Matrix4.h"

#include <ostream>

// Default-constructed, so it holds whatever the default constructor sets; inverse() returns that
// same kind of value when inversion fails.
const MFloatMatrix MFloatMatrix::identity;

namespace {
// Temporary double-precision copy of a float matrix, so inversion and determinants are computed in
// double rather than float.
struct DoubleMatrix {
    explicit DoubleMatrix(const float values[4][4]) { host_detail::copyMatrix4(values, m); }
    double m[4][4];
};
} // namespace

MFloatMatrix::MFloatMatrix(const double values[4][4]) {
    host_detail::copyMatrix4(values, matrix);
}
MFloatMatrix::MFloatMatrix(const float values[4][4]) {
    host_detail::copyMatrix4(values, matrix);
}

MFloatMatrix MFloatMatrix::operator*(const MFloatMatrix& right) const {
    MFloatMatrix product;
    host_detail::multiply4(matrix, right.matrix, product.matrix);
    return product;
}

MFloatMatrix& MFloatMatrix::operator*=(const MFloatMatrix& right) {
    host_detail::multiply4(matrix, right.matrix, matrix);
    return *this;
}

MFloatMatrix MFloatMatrix::operator*(float scale) const {
    MFloatMatrix result(*this);
    return result *= scale;
}

MFloatMatrix& MFloatMatrix::operator*=(float scale) {
    host_detail::scale4(matrix, scale);
    return *this;
}

MFloatMatrix MFloatMatrix::operator+(const MFloatMatrix& right) const {
    MFloatMatrix result(*this);
    return result += right;
}

MFloatMatrix& MFloatMatrix::operator+=(const MFloatMatrix& right) {
    host_detail::accumulate4(matrix, right.matrix, +1);
    return *this;
}

MFloatMatrix MFloatMatrix::operator-(const MFloatMatrix& right) const {
    MFloatMatrix result(*this);
    return result -= right;
}

MFloatMatrix& MFloatMatrix::operator-=(const MFloatMatrix& right) {
    host_detail::accumulate4(matrix, right.matrix, -1);
    return *this;
}

bool MFloatMatrix::operator==(const MFloatMatrix& other) const {
    return host_detail::equal4(matrix, other.matrix);
}

bool MFloatMatrix::isEquivalent(const MFloatMatrix& other, float tolerance) const {
    return host_detail::equivalent4(matrix, other.matrix, tolerance);
}

MFloatMatrix MFloatMatrix::inverse() const {
    double inverse[4][4];
    // When invert4 reports failure the result is a default-constructed matrix, which looks the
    // same as a real inverse of that value; call isSingular first when the difference matters.
    if (!host_detail::invert4(DoubleMatrix(matrix).m, inverse))
        return MFloatMatrix();
    return MFloatMatrix(inverse);
}

MFloatMatrix MFloatMatrix::transpose() const {
    MFloatMatrix result;
    host_detail::transpose4(matrix, result.matrix);
    return result;
}

float MFloatMatrix::det4x4() const {
    return static_cast<float>(host_detail::determinant4(DoubleMatrix(matrix).m));
}

float MFloatMatrix::det3x3() const {
    return static_cast<float>(host_detail::determinant3(DoubleMatrix(matrix).m));
}

bool MFloatMatrix::isSingular() const {
    // Runs the full inversion into a scratch buffer only to read its success flag.
    double unused[4][4];
    return !host_detail::invert4(DoubleMatrix(matrix).m, unused);
}

MFloatMatrix& MFloatMatrix::setToIdentity() {
    host_detail::setIdentity4(matrix);
    return *this;
}

MFloatMatrix& MFloatMatrix::setToProduct(const MFloatMatrix& left, const MFloatMatrix& right) {
    host_detail::multiply4(left.matrix, right.matrix, matrix);
    return *this;
}

MStatus MFloatMatrix::get(double dest[4][4]) const {
    host_detail::copyMatrix4(matrix, dest);
    return MS::kSuccess;
}

MStatus MFloatMatrix::get(float dest[4][4]) const {
    host_detail::copyMatrix4(matrix, dest);
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MFloatMatrix& matrix) {
    out << '[';
    // Prints the rows in order as nested brackets, e.g. "[[a, b, c, d], [e, f, g, h], ...]", with
    // no trailing newline.
    for (int r = 0; r < 4; ++r) {
        out << (r > 0 ? ", [" : "[");
        for (int c = 0; c < 4; ++c)
            out << (c > 0 ? ", " : "") << matrix.matrix[r][c];
        out << ']';
    }
    return out << ']';
}
