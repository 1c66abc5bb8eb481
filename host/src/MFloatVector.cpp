#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MVector.h>

#include <algorithm>
#include <cmath>
#include <ostream>

const MFloatVector MFloatVector::zero(0.0F, 0.0F, 0.0F);
const MFloatVector MFloatVector::one(1.0F, 1.0F, 1.0F);
const MFloatVector MFloatVector::xAxis(1.0F, 0.0F, 0.0F);
const MFloatVector MFloatVector::yAxis(0.0F, 1.0F, 0.0F);
const MFloatVector MFloatVector::zAxis(0.0F, 0.0F, 1.0F);
const MFloatVector MFloatVector::xNegAxis(-1.0F, 0.0F, 0.0F);
const MFloatVector MFloatVector::yNegAxis(0.0F, -1.0F, 0.0F);
const MFloatVector MFloatVector::zNegAxis(0.0F, 0.0F, -1.0F);

MFloatVector::MFloatVector(const MFloatPoint& point) : x(point.x), y(point.y), z(point.z) {}
MFloatVector::MFloatVector(const MVector& vector) {
    setCast(vector);
}

MFloatVector& MFloatVector::setCast(const MVector& vector) {
    x = static_cast<float>(vector.x);
    y = static_cast<float>(vector.y);
    z = static_cast<float>(vector.z);
    return *this;
}

float MFloatVector::operator[](unsigned int index) const {
    return index == 0 ? x : (index == 1 ? y : z);
}

float& MFloatVector::operator[](unsigned int index) {
    return index == 0 ? x : (index == 1 ? y : z);
}

MFloatVector& MFloatVector::operator+=(const MFloatVector& other) {
    return *this = *this + other;
}
MFloatVector& MFloatVector::operator-=(const MFloatVector& other) {
    return *this = *this - other;
}
MFloatVector& MFloatVector::operator*=(float scale) {
    return *this = *this * scale;
}
MFloatVector& MFloatVector::operator/=(float scale) {
    return *this = *this / scale;
}

MFloatVector MFloatVector::operator^(const MFloatVector& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
}

MFloatVector MFloatVector::operator*(const MFloatMatrix& m) const {
    return {x * m.matrix[0][0] + y * m.matrix[1][0] + z * m.matrix[2][0],
            x * m.matrix[0][1] + y * m.matrix[1][1] + z * m.matrix[2][1],
            x * m.matrix[0][2] + y * m.matrix[1][2] + z * m.matrix[2][2]};
}

MFloatVector& MFloatVector::operator*=(const MFloatMatrix& matrix) {
    return *this = *this * matrix;
}

bool MFloatVector::operator==(const MFloatVector& other) const {
    return x == other.x && y == other.y && z == other.z;
}

bool MFloatVector::isEquivalent(const MFloatVector& other, float tolerance) const {
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
           std::fabs(z - other.z) <= tolerance;
}

float MFloatVector::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

MFloatVector MFloatVector::normal() const {
    MFloatVector result(*this);
    result.normalize();
    return result;
}

MStatus MFloatVector::normalize() {
    const float len = length();
    if (!(len > 0.0F))
        return MS::kInvalidParameter;
    *this /= len;
    return MS::kSuccess;
}

float MFloatVector::angle(const MFloatVector& other) const {
    const float lengths = length() * other.length();
    if (!(lengths > 0.0F))
        return 0.0F;
    return std::acos(std::clamp((*this * other) / lengths, -1.0F, 1.0F));
}

MStatus MFloatVector::get(float dest[3]) const {
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MFloatVector& vector) {
    return out << '[' << vector.x << ", " << vector.y << ", " << vector.z << ']';
}
