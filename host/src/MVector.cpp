#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>
#include <ostream>

const MVector MVector::zero(0.0, 0.0, 0.0);
const MVector MVector::one(1.0, 1.0, 1.0);
const MVector MVector::xAxis(1.0, 0.0, 0.0);
const MVector MVector::yAxis(0.0, 1.0, 0.0);
const MVector MVector::zAxis(0.0, 0.0, 1.0);
const MVector MVector::xNegAxis(-1.0, 0.0, 0.0);
const MVector MVector::yNegAxis(0.0, -1.0, 0.0);
const MVector MVector::zNegAxis(0.0, 0.0, -1.0);

MVector::MVector(const MPoint& point) : x(point.x), y(point.y), z(point.z) {}
MVector::MVector(const MFloatVector& vector) : x(vector.x), y(vector.y), z(vector.z) {}

double MVector::operator[](unsigned int index) const {
    return index == 0 ? x : (index == 1 ? y : z);
}

double& MVector::operator[](unsigned int index) {
    return index == 0 ? x : (index == 1 ? y : z);
}

MVector& MVector::operator+=(const MVector& other) {
    return *this = *this + other;
}
MVector& MVector::operator-=(const MVector& other) {
    return *this = *this - other;
}
MVector& MVector::operator*=(double scale) {
    return *this = *this * scale;
}
MVector& MVector::operator/=(double scale) {
    return *this = *this / scale;
}

MVector MVector::operator^(const MVector& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

MVector MVector::operator*(const MMatrix& m) const {
    return {x * m.matrix[0][0] + y * m.matrix[1][0] + z * m.matrix[2][0],
            x * m.matrix[0][1] + y * m.matrix[1][1] + z * m.matrix[2][1],
            x * m.matrix[0][2] + y * m.matrix[1][2] + z * m.matrix[2][2]};
}

MVector& MVector::operator*=(const MMatrix& matrix) {
    return *this = *this * matrix;
}

bool MVector::operator==(const MVector& other) const {
    return x == other.x && y == other.y && z == other.z;
}

bool MVector::isEquivalent(const MVector& other, double tolerance) const {
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
           std::fabs(z - other.z) <= tolerance;
}

double MVector::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

MVector MVector::normal() const {
    MVector result(*this);
    result.normalize();
    return result;
}

MStatus MVector::normalize() {
    const double len = length();
    if (!(len > 0.0))
        return MS::kInvalidParameter;
    *this /= len;
    return MS::kSuccess;
}

double MVector::angle(const MVector& other) const {
    const double lengths = length() * other.length();
    if (!(lengths > 0.0))
        return 0.0;
    return std::acos(std::clamp((*this * other) / lengths, -1.0, 1.0));
}

MStatus MVector::get(double dest[3]) const {
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MVector& vector) {
    return out << '[' << vector.x << ", " << vector.y << ", " << vector.z << ']';
}
