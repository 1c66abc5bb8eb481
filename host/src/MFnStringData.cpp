/*
 * Wraps string data objects. create makes a new object holding the value and binds the function
 * set to it. string and set read and replace the bound object's value, and set fails with
 * kInvalidParameter when the object is not string data.
 */
#include <maya/MFnStringData.h>

#include "graph/DataImpl.h"

using host_detail::ObjectAccess;
using host_detail::StringDataImpl;

MFnStringData::MFnStringData(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

MObject MFnStringData::create(const MString& value, MStatus* status) {
    obj = host_detail::makeStringData(value);
    if (status != nullptr)
        *status = MS::kSuccess;
    return obj;
}

MObject MFnStringData::create(MStatus* status) {
    // The no-argument form stores an empty MString.
    return create(MString(), status);
}

MString MFnStringData::string(MStatus* status) const {
    const auto* data = ObjectAccess::as<StringDataImpl>(obj);
    if (status != nullptr)
        *status = data != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return data != nullptr ? data->value : MString();
}

MStatus MFnStringData::set(const MString& value) {
    auto* data = ObjectAccess::as<StringDataImpl>(obj);
    if (data == nullptr)
        return MS::kInvalidParameter;
    data->value = value;
    return MS::kSuccess;
}
