#pragma once

#include <maya/MFnData.h>

// Numeric values as data objects: a scalar or a tuple of 2 to 4 numbers.
class MFnNumericData : public MFnData {
public:
    enum Type {
        kInvalid,
        kBoolean,
        kByte,
        kChar,
        kShort,
        k2Short,
        k3Short,
        kLong,
        kInt = kLong,
        k2Long,
        k2Int = k2Long,
        k3Long,
        k3Int = k3Long,
        kInt64,
        kFloat,
        k2Float,
        k3Float,
        kDouble,
        k2Double,
        k3Double,
        k4Double,
        kAddr,
        kLast
    };

    MFnNumericData() = default;
    explicit MFnNumericData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kNumericData; }

    // A new value of the given kind, all zero; the function set then works on it.
    MObject create(Type kind, MStatus* status = nullptr);
    Type numericType(MStatus* status = nullptr) const;

    MStatus getData(int& v0, int& v1) const;
    MStatus getData(int& v0, int& v1, int& v2) const;
    MStatus getData(float& v0, float& v1) const;
    MStatus getData(float& v0, float& v1, float& v2) const;
    MStatus getData(double& v0, double& v1) const;
    MStatus getData(double& v0, double& v1, double& v2) const;
    MStatus getData(double& v0, double& v1, double& v2, double& v3) const;
    MStatus setData(int v0, int v1);
    MStatus setData(int v0, int v1, int v2);
    MStatus setData(float v0, float v1);
    MStatus setData(float v0, float v1, float v2);
    MStatus setData(double v0, double v1);
    MStatus setData(double v0, double v1, double v2);
    MStatus setData(double v0, double v1, double v2, double v3);

    // Number of values of a kind (1 for scalars, 0 for kInvalid).
    static unsigned int valueCount(Type kind);
};
