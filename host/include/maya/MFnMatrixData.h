#pragma once

#include <maya/MFnData.h>
#include <maya/MMatrix.h>

// A matrix as a data object (the value of matrix attributes).
class MFnMatrixData : public MFnData {
public:
    MFnMatrixData() = default;
    explicit MFnMatrixData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMatrixData; }

    MObject create(const MMatrix& value, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr);
    // The identity when the function set has no object.
    const MMatrix& matrix(MStatus* status = nullptr) const;
    MStatus set(const MMatrix& value);
};
