#pragma once

#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <iosfwd>

// A 4x4 transformation matrix, double precision, identity by default. Points and vectors are
// row vectors multiplied on the left (p * M): the translation is in row 3, and A * B applies
// A first, then B.
class MMatrix {
public:
    constexpr MMatrix() : matrix{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    explicit MMatrix(const double values[4][4]);
    explicit MMatrix(const float values[4][4]);

    double& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
    double operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
    double* operator[](unsigned int row) { return matrix[row]; }
    const double* operator[](unsigned int row) const { return matrix[row]; }

    MMatrix operator*(const MMatrix& right) const;
    MMatrix& operator*=(const MMatrix& right);
    MMatrix operator*(double scale) const;
    MMatrix& operator*=(double scale);
    MMatrix operator+(const MMatrix& right) const;
    MMatrix& operator+=(const MMatrix& right);
    MMatrix operator-(const MMatrix& right) const;
    MMatrix& operator-=(const MMatrix& right);

    // Exact comparison; isEquivalent compares each element within the tolerance.
    bool operator==(const MMatrix& other) const;
    bool operator!=(const MMatrix& other) const { return !(*this == other); }
    bool isEquivalent(const MMatrix& other, double tolerance = kDoubleEpsilon) const;

    // A singular matrix has no inverse: the identity is returned (see isSingular).
    MMatrix inverse() const;
    MMatrix transpose() const;
    double det4x4() const;
    // Determinant of the upper left 3x3 part (rotation and scale).
    double det3x3() const;
    bool isSingular() const;

    MMatrix& setToIdentity();
    MMatrix& setToProduct(const MMatrix& left, const MMatrix& right);
    MStatus get(double dest[4][4]) const;
    MStatus get(float dest[4][4]) const;

    static const MMatrix identity;

    double matrix[4][4];
};

inline MMatrix operator*(double scale, const MMatrix& matrix) {
    return matrix * scale;
}
std::ostream& operator<<(std::ostream& out, const MMatrix& matrix);
