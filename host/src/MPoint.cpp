#include <maya/MFloatPoint.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <cmath>
#include <ostream>

const MPoint MPoint::origin(0.0, 0.0, 0.0, 1.0);

MPoint::MPoint(const MVector& vector) : x(vector.x), y(vector.y), z(vector.z), w(1.0) {}
MPoint::MPoint(const MFloatPoint& point) : x(point.x), y(point.y), z(point.z), w(point.w) {}

double MPoint::operator[](unsigned int index) const {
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

double& MPoint::operator[](unsigned int index) {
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

MPoint MPoint::operator+(const MVector& offset) const {
    return {x + offset.x, y + offset.y, z + offset.z, w};
}

MPoint MPoint::operator-(const MVector& offset) const {
    return {x - offset.x, y - offset.y, z - offset.z, w};
}

MVector MPoint::operator-(const MPoint& other) const {
    return {x - other.x, y - other.y, z - other.z};
}

MPoint& MPoint::operator+=(const MVector& offset) {
    return *this = *this + offset;
}
MPoint& MPoint::operator-=(const MVector& offset) {
    return *this = *this - offset;
}

MPoint MPoint::operator*(const MMatrix& matrix) const {
    const auto& m = matrix.matrix;
    return {x * m[0][0] + y * m[1][0] + z * m[2][0] + w * m[3][0],
            x * m[0][1] + y * m[1][1] + z * m[2][1] + w * m[3][1],
            x * m[0][2] + y * m[1][2] + z * m[2][2] + w * m[3][2],
            x * m[0][3] + y * m[1][3] + z * m[2][3] + w * m[3][3]};
}

MPoint& MPoint::operator*=(const MMatrix& matrix) {
    return *this = *this * matrix;
}

bool MPoint::operator==(const MPoint& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool MPoint::isEquivalent(const MPoint& other, double tolerance) const {
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
           std::fabs(z - other.z) <= tolerance && std::fabs(w - other.w) <= tolerance;
}

double MPoint::distanceTo(const MPoint& other) const {
    MPoint from(*this);
    MPoint to(other);
    from.cartesianize();
    to.cartesianize();
    return (to - from).length();
}

MPoint& MPoint::cartesianize() {
    if (w != 0.0 && w != 1.0) {
        x /= w;
        y /= w;
        z /= w;
        w = 1.0;
    }
    return *this;
}

MPoint& MPoint::rationalize() {
    if (w != 0.0) {
        x /= w;
        y /= w;
        z /= w;
    }
    return *this;
}

MPoint& MPoint::homogenize() {
    x *= w;
    y *= w;
    z *= w;
    return *this;
}

MStatus MPoint::get(double dest[4]) const {
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
    dest[3] = w;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MPoint& point) {
    return out << '[' << point.x << ", " << point.y << ", " << point.z << ", " << point.w << ']';
}
