#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MPoint.h>

#include <cmath>
#include <ostream>

const MFloatPoint MFloatPoint::origin(0.0F, 0.0F, 0.0F, 1.0F);

MFloatPoint::MFloatPoint(const MFloatVector& vector)
    : x(vector.x), y(vector.y), z(vector.z), w(1.0F) {}
MFloatPoint::MFloatPoint(const MPoint& point) {
    setCast(point);
}

MFloatPoint& MFloatPoint::setCast(const MPoint& point) {
    x = static_cast<float>(point.x);
    y = static_cast<float>(point.y);
    z = static_cast<float>(point.z);
    w = static_cast<float>(point.w);
    return *this;
}

float MFloatPoint::operator[](unsigned int index) const {
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        return w;
    }
}

float& MFloatPoint::operator[](unsigned int index) {
    switch (index) {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        return w;
    }
}

MFloatPoint MFloatPoint::operator+(const MFloatVector& offset) const {
    return {x + offset.x, y + offset.y, z + offset.z, w};
}

MFloatPoint MFloatPoint::operator-(const MFloatVector& offset) const {
    return {x - offset.x, y - offset.y, z - offset.z, w};
}

MFloatVector MFloatPoint::operator-(const MFloatPoint& other) const {
    return {x - other.x, y - other.y, z - other.z};
}

MFloatPoint& MFloatPoint::operator+=(const MFloatVector& offset) {
    return *this = *this + offset;
}
MFloatPoint& MFloatPoint::operator-=(const MFloatVector& offset) {
    return *this = *this - offset;
}

MFloatPoint MFloatPoint::operator*(const MFloatMatrix& matrix) const {
    const auto& m = matrix.matrix;
    return {x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0],
            x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1],
            x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2],
            x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3]};
}

MFloatPoint& MFloatPoint::operator*=(const MFloatMatrix& matrix) {
    return *this = *this * matrix;
}

bool MFloatPoint::operator==(const MFloatPoint& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool MFloatPoint::isEquivalent(const MFloatPoint& other, float tolerance) const {
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
           std::fabs(z - other.z) <= tolerance && std::fabs(w - other.w) <= tolerance;
}

float MFloatPoint::distanceTo(const MFloatPoint& other) const {
    MFloatPoint from(*this);
    MFloatPoint to(other);
    from.cartesianize();
    to.cartesianize();
    return (to - from).length();
}

MFloatPoint& MFloatPoint::cartesianize() {
    if (w != 0.0F && w != 1.0F) {
        x /= w;
        y /= w;
        z /= w;
        w = 1.0F;
    }
    return *this;
}

MFloatPoint& MFloatPoint::rationalize() {
    if (w != 0.0F) {
        x /= w;
        y /= w;
        z /= w;
    }
    return *this;
}

MFloatPoint& MFloatPoint::homogenize() {
    x *= w;
    y *= w;
    z *= w;
    return *this;
}

MStatus MFloatPoint::get(float dest[4]) const {
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
    dest[3] = w;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MFloatPoint& point) {
    return out << '[' << point.x << ", " << point.y << ", " << point.z << ", " << point.w << ']';
}
