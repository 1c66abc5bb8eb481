#pragma once

#include <maya/MFnAttribute.h>
#include <maya/MFnNumericData.h>

// Numeric attributes: one number (int, float, double, bool, ...) or a tuple of two to four;
// or a compound of numeric children (createPoint, or create with three children).
class MFnNumericAttribute : public MFnAttribute {
public:
    MFnNumericAttribute() = default;
    explicit MFnNumericAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kNumericAttribute; }
    // Also takes the numeric compounds (kAttribute3Double, ...).
    MStatus setObject(const MObject& object) override;

    MObject create(const MString& fullName, const MString& briefName, MFnNumericData::Type unitType,
                   double defaultValue = 0.0, MStatus* status = nullptr);
    // A compound of two or three numeric children that reads and writes as a tuple.
    MObject create(const MString& fullName, const MString& briefName, const MObject& child1,
                   const MObject& child2, const MObject& child3 = MObject::kNullObj,
                   MStatus* status = nullptr);
    // A point of three doubles with the children NAMEX, NAMEY, NAMEZ (short names with
    // x, y, z appended).
    MObject createPoint(const MString& fullName, const MString& briefName,
                        MStatus* status = nullptr);

    MFnNumericData::Type unitType(MStatus* status = nullptr) const;

    MStatus setDefault(bool value);
    MStatus setDefault(int value);
    MStatus setDefault(float value);
    MStatus setDefault(double value);
    MStatus setDefault(double v0, double v1);
    MStatus setDefault(double v0, double v1, double v2);
    MStatus getDefault(double& value) const;
    MStatus getDefault(double& v0, double& v1, double& v2) const;

    MStatus setMin(double value);
    MStatus setMax(double value);
    MStatus setSoftMin(double value);
    MStatus setSoftMax(double value);
    bool hasMin() const;
    bool hasMax() const;
    MStatus getMin(double& value) const;
    MStatus getMax(double& value) const;
};
