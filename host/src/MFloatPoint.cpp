/*
 * Implements a homogeneous float point with x, y, z and w. It converts from float vectors and
 * double points, offsets by vectors, transforms by float matrices and measures distance. Compound
 * assignments are built on the binary operators. Homogeneous conversions and component access
 * defer to the Tuple4 helpers.
 */
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MPoint.h>

#include "Tuple4.h"

#include <ostream>

const MFloatPoint MFloatPoint::origin(0.0F, 0.0F, 0.0F, 1.0F);

// A vector becomes a point with w set to 1.
MFloatPoint::MFloatPoint(const MFloatVector& vector)
    : x(vector.x), y(vector.y), z(vector.z), w(1.0F) {}
MFloatPoint::MFloatPoint(const MPoint& point) {
    setCast(point);
}

// Narrows all four double components, w included, to float, so large or very precise values lose
// precision.
MFloatPoint& MFloatPoint::setCast(const MPoint& point) {
    x = static_cast<float>(point.x);
    y = static_cast<float>(point.y);
    z = static_cast<float>(point.z);
    w = static_cast<float>(point.w);
    return *this;
}

float MFloatPoint::operator[](unsigned int index) const {
    return host_detail::pointComponent(*this, index);
}

float& MFloatPoint::operator[](unsigned int index) {
    return host_detail::pointComponent(*this, index);
}

// Offsets move x, y and z only and keep w unchanged.
MFloatPoint MFloatPoint::operator+(const MFloatVector& offset) const {
    return {x + offset.x, y + offset.y, z + offset.z, w};
}

MFloatPoint MFloatPoint::operator-(const MFloatVector& offset) const {
    return {x - offset.x, y - offset.y, z - offset.z, w};
}

// The difference ignores both w values, so cartesianize both points first when w may not be 1.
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
    return host_detail::transformPoint(*this, matrix);
}

MFloatPoint& MFloatPoint::operator*=(const MFloatMatrix& matrix) {
    return *this = *this * matrix;
}

bool MFloatPoint::operator==(const MFloatPoint& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool MFloatPoint::isEquivalent(const MFloatPoint& other, float tolerance) const {
    return host_detail::pointsEquivalent(*this, other, tolerance);
}

float MFloatPoint::distanceTo(const MFloatPoint& other) const {
    // Works on cartesianized copies, so points with different w values are compared in Cartesian
    // space and neither operand is changed.
    MFloatPoint from(*this);
    MFloatPoint to(other);
    from.cartesianize();
    to.cartesianize();
    return (to - from).length();
}

MFloatPoint& MFloatPoint::cartesianize() {
    host_detail::cartesianize(*this);
    return *this;
}

MFloatPoint& MFloatPoint::rationalize() {
    host_detail::rationalize(*this);
    return *this;
}

MFloatPoint& MFloatPoint::homogenize() {
    host_detail::homogenize(*this);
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
    return host_detail::writePoint(out, point);
}
