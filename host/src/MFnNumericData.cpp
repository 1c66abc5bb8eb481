/*
 * Creates numeric data objects that hold a fixed number of values chosen by their Type, and reads
 * or writes them through the typed getData and setData overloads. valueCount sets how many values
 * a type holds, and it gates both creation and every access. Values are stored as doubles and
 * converted on the way in and out. An overload therefore needs only the right count, not the
 * stored element type.
 */
#include <maya/MFnNumericData.h>

#include "graph/DataImpl.h"

#include <memory>

using host_detail::NumericDataImpl;
using host_detail::ObjectAccess;

MFnNumericData::MFnNumericData(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

// Types not listed here, such as kFloat or kDouble, hold one value; kInvalid, kLast and kAddr
// count as zero, which callers treat as invalid.
unsigned int MFnNumericData::valueCount(Type kind) {
    switch (kind) {
    case kInvalid:
    case kLast:
    case kAddr:
        return 0;
    case k2Short:
    case k2Int:
    case k2Float:
    case k2Double:
        return 2;
    case k3Short:
    case k3Int:
    case k3Float:
    case k3Double:
        return 3;
    case k4Double:
        return 4;
    default:
        return 1;
    }
}

// A zero-count type gives a null object and leaves the held object unchanged.
MObject MFnNumericData::create(Type kind, MStatus* status) {
    if (valueCount(kind) == 0) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "invalid numeric type");
        return MObject();
    }
    obj = ObjectAccess::wrap(std::make_shared<NumericDataImpl>(kind));
    if (status != nullptr)
        *status = MS::kSuccess;
    return obj;
}

namespace {

NumericDataImpl* impl(const MObject& object) {
    return ObjectAccess::as<NumericDataImpl>(object);
}

// The number of outputs must equal the stored type's count: reading a k3Float with two floats
// fails, while reading it with three ints works and truncates each stored double toward zero.
template <typename T>
MStatus read(const MObject& object, std::initializer_list<T*> out) {
    NumericDataImpl* data = impl(object);
    if (data == nullptr || MFnNumericData::valueCount(data->numericType) != out.size())
        return MStatus(MS::kInvalidParameter, "numeric data of another size");
    unsigned int i = 0;
    for (T* value : out)
        *value = static_cast<T>(data->values[i++]);
    return MS::kSuccess;
}

// Each value is widened to double. The same exact-count check applies, so a mismatch writes
// nothing.
template <typename T>
MStatus write(const MObject& object, std::initializer_list<T> in) {
    NumericDataImpl* data = impl(object);
    if (data == nullptr || MFnNumericData::valueCount(data->numericType) != in.size())
        return MStatus(MS::kInvalidParameter, "numeric data of another size");
    unsigned int i = 0;
    for (T value : in)
        data->values[i++] = static_cast<double>(value);
    return MS::kSuccess;
}

} // namespace

// With no numeric data bound it returns kInvalid and reports kInvalidParameter.
MFnNumericData::Type MFnNumericData::numericType(MStatus* status) const {
    NumericDataImpl* data = impl(obj);
    if (status != nullptr)
        *status = data != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return data != nullptr ? data->numericType : kInvalid;
}

MStatus MFnNumericData::getData(int& v0, int& v1) const {
    return read<int>(obj, {&v0, &v1});
}
MStatus MFnNumericData::getData(int& v0, int& v1, int& v2) const {
    return read<int>(obj, {&v0, &v1, &v2});
}
MStatus MFnNumericData::getData(float& v0, float& v1) const {
    return read<float>(obj, {&v0, &v1});
}
MStatus MFnNumericData::getData(float& v0, float& v1, float& v2) const {
    return read<float>(obj, {&v0, &v1, &v2});
}
MStatus MFnNumericData::getData(double& v0, double& v1) const {
    return read<double>(obj, {&v0, &v1});
}
MStatus MFnNumericData::getData(double& v0, double& v1, double& v2) const {
    return read<double>(obj, {&v0, &v1, &v2});
}
MStatus MFnNumericData::getData(double& v0, double& v1, double& v2, double& v3) const {
    return read<double>(obj, {&v0, &v1, &v2, &v3});
}
MStatus MFnNumericData::setData(int v0, int v1) {
    return write<int>(obj, {v0, v1});
}
MStatus MFnNumericData::setData(int v0, int v1, int v2) {
    return write<int>(obj, {v0, v1, v2});
}
MStatus MFnNumericData::setData(float v0, float v1) {
    return write<float>(obj, {v0, v1});
}
MStatus MFnNumericData::setData(float v0, float v1, float v2) {
    return write<float>(obj, {v0, v1, v2});
}
MStatus MFnNumericData::setData(double v0, double v1) {
    return write<double>(obj, {v0, v1});
}
MStatus MFnNumericData::setData(double v0, double v1, double v2) {
    return write<double>(obj, {v0, v1, v2});
}
MStatus MFnNumericData::setData(double v0, double v1, double v2, double v3) {
    return write<double>(obj, {v0, v1, v2, v3});
}
