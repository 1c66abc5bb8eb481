#pragma once

#include <maya/MStatus.h>
#include <maya/MTypes.h>

#include <iosfwd>

// A 4x4 transformation matrix, single precision, identity by default. Points and vectors are
// row vectors multiplied on the left (p * M): the translation is in row 3, and A * B applies
// A first, then B.
class MFloatMatrix {
public:
    constexpr MFloatMatrix() : matrix{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
    explicit MFloatMatrix(const double values[4][4]);
    explicit MFloatMatrix(const float values[4][4]);

    float& operator()(unsigned int row, unsigned int col) { return matrix[row][col]; }
    float operator()(unsigned int row, unsigned int col) const { return matrix[row][col]; }
    float* operator[](unsigned int row) { return matrix[row]; }
    const float* operator[](unsigned int row) const { return matrix[row]; }

    MFloatMatrix operator*(const MFloatMatrix& right) const;
    MFloatMatrix& operator*=(const MFloatMatrix& right);
    MFloatMatrix operator*(float scale) const;
    MFloatMatrix& operator*=(float scale);
    MFloatMatrix operator+(const MFloatMatrix& right) const;
    MFloatMatrix& operator+=(const MFloatMatrix& right);
    MFloatMatrix operator-(const MFloatMatrix& right) const;
    MFloatMatrix& operator-=(const MFloatMatrix& right);

    // Exact comparison; isEquivalent compares each element within the tolerance.
    bool operator==(const MFloatMatrix& other) const;
    bool operator!=(const MFloatMatrix& other) const { return !(*this == other); }
    bool isEquivalent(const MFloatMatrix& other, float tolerance = kFloatEpsilon) const;

    // A singular matrix has no inverse: the identity is returned (see isSingular).
    MFloatMatrix inverse() const;
    MFloatMatrix transpose() const;
    float det4x4() const;
    // Determinant of the upper left 3x3 part (rotation and scale).
    float det3x3() const;
    bool isSingular() const;

    MFloatMatrix& setToIdentity();
    MFloatMatrix& setToProduct(const MFloatMatrix& left, const MFloatMatrix& right);
    MStatus get(double dest[4][4]) const;
    MStatus get(float dest[4][4]) const;

    static const MFloatMatrix identity;

    float matrix[4][4];
};

inline MFloatMatrix operator*(float scale, const MFloatMatrix& matrix) {
    return matrix * scale;
}
std::ostream& operator<<(std::ostream& out, const MFloatMatrix& matrix);
