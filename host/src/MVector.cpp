/*
 * Implements the double-precision vector by passing each operation to the shared templates in
 * Tuple4.h. Compound assignments compute through the matching binary operator and assign the
 * result back. Construction from a point keeps x, y and z and drops w.
 */
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "Tuple4.h"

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

// Index 0 gives x, 1 gives y and any other index gives z, so no index reaches beyond the three
// members.
double MVector::operator[](unsigned int index) const {
    return host_detail::vectorComponent(*this, index);
}

double& MVector::operator[](unsigned int index) {
    return host_detail::vectorComponent(*this, index);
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
    return host_detail::cross(*this, o);
}

// The vector is a row multiplied by the upper-left 3x3 block, and the translation row has no
// effect: (1, 0, 0) maps to the first three entries of row 0.
MVector MVector::operator*(const MMatrix& m) const {
    return host_detail::transformVector(*this, m);
}

MVector& MVector::operator*=(const MMatrix& matrix) {
    return *this = *this * matrix;
}

// Exact comparison; isEquivalent instead lets each component differ by up to tolerance.
bool MVector::operator==(const MVector& other) const {
    return x == other.x && y == other.y && z == other.z;
}

bool MVector::isEquivalent(const MVector& other, double tolerance) const {
    return host_detail::vectorsEquivalent(*this, other, tolerance);
}

double MVector::length() const {
    return host_detail::vectorLength(*this);
}

// normalize leaves a zero-length vector unchanged and its status is dropped here, so the normal of
// the zero vector is the zero vector.
MVector MVector::normal() const {
    MVector result(*this);
    result.normalize();
    return result;
}

MStatus MVector::normalize() {
    return host_detail::normalizeVector(*this);
}

double MVector::angle(const MVector& other) const {
    return host_detail::vectorAngle(*this, other);
}

MStatus MVector::get(double dest[3]) const {
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MVector& vector) {
    return host_detail::writeVector(out, vector);
}
