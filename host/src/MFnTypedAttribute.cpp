/*
 * Builds typed attributes and reads or changes their data type and default. create checks the name
 * and type, makes a shared kTyped Attribute that carries both, wraps it and hands it to attach,
 * which gives the returned object and status. The type-id overload creates a kPlugin attribute and
 * then records the id on it. The other methods look up the Attribute behind the bound object and
 * fail with kInvalidParameter when there is none.
 */
#include <maya/MFnTypedAttribute.h>

#include "graph/Attribute.h"
#include "graph/DataImpl.h"

#include <memory>

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::AttrKind;
using host_detail::ObjectAccess;

MFnTypedAttribute::MFnTypedAttribute(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName,
                                  MFnData::Type dataType, const MObject& defaultData,
                                  MStatus* status) {
    // An empty full name, kInvalid or kLast is rejected; the brief name is not checked.
    if (fullName.length() == 0 || dataType == MFnData::kInvalid || dataType == MFnData::kLast) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "invalid typed attribute");
        return MObject();
    }
    auto attr = std::make_shared<Attribute>(AttrKind::kTyped, fullName.str(), briefName.str());
    attr->dataType = dataType;
    attr->defaultData = defaultData;
    return attach(ObjectAccess::wrap(attr), status);
}

MObject MFnTypedAttribute::create(const MString& fullName, const MString& briefName,
                                  const MTypeId& id, const MObject& defaultData, MStatus* status) {
    MObject result = create(fullName, briefName, MFnData::kPlugin, defaultData, status);
    // The id is recorded only when attributeOf finds an attribute behind the result; otherwise the
    // status from the first create stands.
    if (Attribute* attr = attributeOf(result))
        attr->pluginTypeId = id;
    return result;
}

MFnData::Type MFnTypedAttribute::attrType(MStatus* status) const {
    const Attribute* attr = attributeOf(obj);
    if (status != nullptr)
        *status = attr != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return attr != nullptr ? attr->dataType : MFnData::kInvalid;
}

MStatus MFnTypedAttribute::getDefault(MObject& defaultData) const {
    const Attribute* attr = attributeOf(obj);
    if (attr == nullptr)
        return MS::kInvalidParameter;
    defaultData = attr->defaultData;
    return MS::kSuccess;
}

MStatus MFnTypedAttribute::setDefault(const MObject& defaultData) {
    Attribute* attr = attributeOf(obj);
    if (attr == nullptr)
        return MS::kInvalidParameter;
    attr->defaultData = defaultData;
    return MS::kSuccess;
}
