/*
 * Implements a three-component float vector with named constant vectors, conversion from float
 * points and double vectors, and arithmetic. It also covers transformation by a float matrix,
 * comparison, length, normalization and angles. Most operations delegate to the Tuple4 helpers.
 * The compound assignment operators reuse the binary operators declared elsewhere.
 */
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MVector.h>

#include "Tuple4.h"

#include <ostream>

const MFloatVector MFloatVector::zero(0.0F, 0.0F, 0.0F);
const MFloatVector MFloatVector::one(1.0F, 1.0F, 1.0F);
const MFloatVector MFloatVector::xAxis(1.0F, 0.0F, 0.0F);
const MFloatVector MFloatVector::yAxis(0.0F, 1.0F, 0.0F);
const MFloatVector MFloatVector::zAxis(0.0F, 0.0F, 1.0F);
const MFloatVector MFloatVector::xNegAxis(-1.0F, 0.0F, 0.0F);
const MFloatVector MFloatVector::yNegAxis(0.0F, -1.0F, 0.0F);
const MFloatVector MFloatVector::zNegAxis(0.0F, 0.0F, -1.0F);

// Takes x, y and z from the point and drops w without dividing by it.
MFloatVector::MFloatVector(const MFloatPoint& point) : x(point.x), y(point.y), z(point.z) {}
MFloatVector::MFloatVector(const MVector& vector) {
    setCast(vector);
}

// Narrows each double component to float.
MFloatVector& MFloatVector::setCast(const MVector& vector) {
    x = static_cast<float>(vector.x);
    y = static_cast<float>(vector.y);
    z = static_cast<float>(vector.z);
    return *this;
}

float MFloatVector::operator[](unsigned int index) const {
    return host_detail::vectorComponent(*this, index);
}

float& MFloatVector::operator[](unsigned int index) {
    return host_detail::vectorComponent(*this, index);
}

// Each compound operator assigns the result of the matching binary operator, so changes to those
// operators carry over here.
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
    return host_detail::cross(*this, o);
}

MFloatVector MFloatVector::operator*(const MFloatMatrix& m) const {
    return host_detail::transformVector(*this, m);
}

MFloatVector& MFloatVector::operator*=(const MFloatMatrix& matrix) {
    return *this = *this * matrix;
}

// Exact component comparison; use isEquivalent for a test with a tolerance.
bool MFloatVector::operator==(const MFloatVector& other) const {
    return x == other.x && y == other.y && z == other.z;
}

bool MFloatVector::isEquivalent(const MFloatVector& other, float tolerance) const {
    return host_detail::vectorsEquivalent(*this, other, tolerance);
}

float MFloatVector::length() const {
    return host_detail::vectorLength(*this);
}

MFloatVector MFloatVector::normal() const {
    // Normalizes a copy and discards the MStatus from normalize, so a failure there is not
    // reported to the caller.
    MFloatVector result(*this);
    result.normalize();
    return result;
}

MStatus MFloatVector::normalize() {
    return host_detail::normalizeVector(*this);
}

float MFloatVector::angle(const MFloatVector& other) const {
    return host_detail::vectorAngle(*this, other);
}

// Copies three floats; dest must hold at least three.
MStatus MFloatVector::get(float dest[3]) const {
    dest[0] = x;
    dest[1] = y;
    dest[2] = z;
    return MS::kSuccess;
}

std::ostream& operator<<(std::ostream& out, const MFloatVector& vector) {
    return host_detail::writeVector(out, vector);
}
