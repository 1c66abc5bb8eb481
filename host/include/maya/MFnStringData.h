#pragma once

#include <maya/MFnData.h>
#include <maya/MString.h>

// A string as a data object (the value of string typed attributes).
class MFnStringData : public MFnData {
public:
    MFnStringData() = default;
    explicit MFnStringData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kStringData; }

    MObject create(const MString& value, MStatus* status = nullptr);
    MObject create(MStatus* status = nullptr);
    MString string(MStatus* status = nullptr) const;
    MStatus set(const MString& value);
};
