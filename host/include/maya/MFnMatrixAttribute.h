/*
 * Declares the function set that creates matrix attributes and reads or writes their default
 * matrix, in float or double precision.
 */
#pragma once

#include <maya/MFnAttribute.h>
#include <maya/MMatrix.h>

// Attributes that hold a 4x4 matrix (identity by default).
class MFnMatrixAttribute : public MFnAttribute {
public:
    // Precision passed to create, which uses kDouble when none is given.
    enum Type { kFloat, kDouble };

    MFnMatrixAttribute() = default;
    explicit MFnMatrixAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMatrixAttribute; }

    MObject create(const MString& fullName, const MString& briefName, Type matrixType = kDouble,
                   MStatus* status = nullptr);
    MStatus setDefault(const MMatrix& value);
    MStatus getDefault(MMatrix& value) const;
};
