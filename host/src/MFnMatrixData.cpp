/*
 * Implements the matrix data function set over MatrixDataImpl objects. create makes a new data
 * object and binds obj to it, while matrix and set read and write the value held inside the bound
 * object.
 */
#include <maya/MFnMatrixData.h>

#include "graph/DataImpl.h"

using host_detail::MatrixDataImpl;
using host_detail::ObjectAccess;

MFnMatrixData::MFnMatrixData(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

MObject MFnMatrixData::create(const MMatrix& value, MStatus* status) {
    // obj is rebound to the new data object, so later calls on this function set act on it.
    obj = host_detail::makeMatrixData(value);
    if (status != nullptr)
        *status = MS::kSuccess;
    return obj;
}

MObject MFnMatrixData::create(MStatus* status) {
    return create(MMatrix(), status);
}

// The returned reference points into the bound data object. Without matrix data it refers to the
// shared MMatrix::identity.
const MMatrix& MFnMatrixData::matrix(MStatus* status) const {
    const auto* data = ObjectAccess::as<MatrixDataImpl>(obj);
    if (status != nullptr)
        *status = data != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return data != nullptr ? data->value : MMatrix::identity;
}

// Writes into the bound data object in place instead of making a new one.
MStatus MFnMatrixData::set(const MMatrix& value) {
    auto* data = ObjectAccess::as<MatrixDataImpl>(obj);
    if (data == nullptr)
        return MS::kInvalidParameter;
    data->value = value;
    return MS::kSuccess;
}
