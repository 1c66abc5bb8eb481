#pragma once

// Data values: what typed and matrix attributes hold and what flows through their
// connections. Plugs copy a value when it is stored (clone), so a stored value never
// changes behind the node's back.

#include "ObjectImpl.h"

#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MMatrix.h>
#include <maya/MPxData.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <memory>

namespace host_detail {

struct DataTypeRecord;

class DataImpl : public ObjectImpl {
public:
    virtual MFnData::Type dataType() const = 0;
    virtual std::shared_ptr<DataImpl> clone() const = 0;
};

class StringDataImpl : public DataImpl {
public:
    explicit StringDataImpl(MString value = MString()) : value(std::move(value)) {}
    MFn::Type apiType() const override { return MFn::kStringData; }
    MFnData::Type dataType() const override { return MFnData::kString; }
    std::shared_ptr<DataImpl> clone() const override {
        return std::make_shared<StringDataImpl>(value);
    }
    MString value;
};

class MatrixDataImpl : public DataImpl {
public:
    explicit MatrixDataImpl(const MMatrix& value = MMatrix()) : value(value) {}
    MFn::Type apiType() const override { return MFn::kMatrixData; }
    MFnData::Type dataType() const override { return MFnData::kMatrix; }
    std::shared_ptr<DataImpl> clone() const override {
        return std::make_shared<MatrixDataImpl>(value);
    }
    MMatrix value;
};

class NumericDataImpl : public DataImpl {
public:
    explicit NumericDataImpl(MFnNumericData::Type numericType) : numericType(numericType) {}
    MFn::Type apiType() const override { return MFn::kNumericData; }
    MFnData::Type dataType() const override { return MFnData::kNumeric; }
    std::shared_ptr<DataImpl> clone() const override {
        return std::make_shared<NumericDataImpl>(*this);
    }
    MFnNumericData::Type numericType;
    double values[4] = {0, 0, 0, 0};
};

// A value of a plug-in data type. Counts itself in its type's record, so that the type is not
// removed while values made by the plug-in's code exist.
class PluginDataImpl : public DataImpl {
public:
    PluginDataImpl(DataTypeRecord& record, MPxData* data);
    ~PluginDataImpl() override;
    MFn::Type apiType() const override { return MFn::kPluginData; }
    MFnData::Type dataType() const override { return MFnData::kPlugin; }
    std::shared_ptr<DataImpl> clone() const override;

    DataTypeRecord& record;
    std::unique_ptr<MPxData> data;
};

inline DataImpl* dataOf(const MObject& object) {
    return ObjectAccess::as<DataImpl>(object);
}

MObject makeStringData(const MString& value);
MObject makeMatrixData(const MMatrix& value);
// A new value of the registered plug-in data type, or the null object for an unknown id.
MObject makePluginData(const MTypeId& id);
// A copy of a data value (the null object for the null object).
MObject cloneData(const MObject& data);

} // namespace host_detail
