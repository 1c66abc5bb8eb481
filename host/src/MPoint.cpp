/*
 * Implements MPoint, a homogeneous point of x, y, z and w. Offsetting by an MVector keeps w, and
 * subtracting two points gives a vector of their x, y, z differences, ignoring w. Matrix products,
 * tolerant comparison, output and the w conversions are passed to host_detail helpers.
 */
#include <maya/MFloatPoint.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "Tuple4.h"

#include <ostream>

const MPoint MPoint::origin(0.0, 0.0, 0.0, 1.0);

// A vector becomes a point with w of 1; a float point keeps its own w.
MPoint::MPoint(const MVector& vector) : x(vector.x), y(vector.y), z(vector.z), w(1.0) {}
MPoint::MPoint(const MFloatPoint& point) : x(point.x), y(point.y), z(point.z), w(point.w) {}

double MPoint::operator[](unsigned int index) const {
    return host_detail::pointComponent(*this, index);
}

double& MPoint::operator[](unsigned int index) {
    return host_detail::pointComponent(*this, index);
}

MPoint MPoint::operator+(const MVector& offset) const {
    return {x + offset.x, y + offset.y, z + offset.z, w};
}

MPoint MPoint::operator-(const MVector& offset) const {
    return {x - offset.x, y - offset.y, z - offset.z, w};
}

// w is ignored here, so points with different w are subtracted as they stand; distanceTo
// cartesianizes copies first for this reason.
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
    return host_detail::transformPoint(*this, matrix);
}

MPoint& MPoint::operator*=(const MMatrix& matrix) {
    return *this = *this * matrix;
}

// Exact comparison of all four components, w included; isEquivalent allows a tolerance.
bool MPoint::operator==(const MPoint& other) const {
    return x == other.x && y == other.y && z == other.z && w == other.w;
}

bool MPoint::isEquivalent(const MPoint& other, double tolerance) const {
    return host_detail::pointsEquivalent(*this, other, tolerance);
}

// Works on copies so neither point's w changes. For example, (2,0,0,2) and (0,0,0,1) cartesianize
// to (1,0,0) and the origin, 1 apart.
double MPoint::distanceTo(const MPoint& other) const {
    MPoint from(*this);
    MPoint to(other);
    from.cartesianize();
    to.cartesianize();
    return (to - from).length();
}

MPoint& MPoint::cartesianize() {
    host_detail::cartesianize(*this);
    return *this;
}

MPoint& MPoint::rationalize() {
    host_detail::rationalize(*this);
    return *this;
}

MPoint& MPoint::homogenize() {
    host_detail::homogenize(*this);
    return *this;
}

// dest must have room for four values; the call always succeeds.
MStatus MPoint::get(double dest[4]) const {
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
    dest[3] = w;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MPoint& point) {
    return host_detail::writePoint(out, point);
}
