/*
 * Implements the matrix attribute function set. create makes a standalone Attribute of kind
 * kMatrix with matrix data type and passes it to attach. The default value is kept on the
 * attribute as a matrix data object.
 */
#include <maya/MFnMatrixAttribute.h>

#include "graph/Attribute.h"
#include "graph/DataImpl.h"

#include <memory>

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::AttrKind;
using host_detail::ObjectAccess;

MFnMatrixAttribute::MFnMatrixAttribute(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

// An empty full name is refused. The Type argument is not used, so every call makes the same kind
// of attribute.
MObject MFnMatrixAttribute::create(const MString& fullName, const MString& briefName, Type,
                                   MStatus* status) {
    if (fullName.length() == 0) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "invalid matrix attribute");
        return MObject();
    }
    auto attr = std::make_shared<Attribute>(AttrKind::kMatrix, fullName.str(), briefName.str());
    attr->dataType = MFnData::kMatrix;
    return attach(ObjectAccess::wrap(attr), status);
}

// Stores a new matrix data object as defaultData, replacing any earlier default.
MStatus MFnMatrixAttribute::setDefault(const MMatrix& value) {
    Attribute* attr = attributeOf(obj);
    if (attr == nullptr)
        return MS::kInvalidParameter;
    attr->defaultData = host_detail::makeMatrixData(value);
    return MS::kSuccess;
}

// When no matrix default is stored, a default MMatrix is returned and success is still reported.
MStatus MFnMatrixAttribute::getDefault(MMatrix& value) const {
    const Attribute* attr = attributeOf(obj);
    if (attr == nullptr)
        return MS::kInvalidParameter;
    const auto* data = ObjectAccess::as<host_detail::MatrixDataImpl>(attr->defaultData);
    value = data != nullptr ? data->value : MMatrix();
    return MS::kSuccess;
}
