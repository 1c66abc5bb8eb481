#pragma once

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MTypeId.h>

// Attributes that hold a data object: a string, a matrix, a mesh, or a plug-in data type.
class MFnTypedAttribute : public MFnAttribute {
public:
    MFnTypedAttribute() = default;
    explicit MFnTypedAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kTypedAttribute; }

    MObject create(const MString& fullName, const MString& briefName, MFnData::Type dataType,
                   const MObject& defaultData = MObject::kNullObj, MStatus* status = nullptr);
    // An attribute of the plug-in data type with that id.
    MObject create(const MString& fullName, const MString& briefName, const MTypeId& id,
                   const MObject& defaultData = MObject::kNullObj, MStatus* status = nullptr);

    MFnData::Type attrType(MStatus* status = nullptr) const;
    MStatus getDefault(MObject& defaultData) const;
    MStatus setDefault(const MObject& defaultData);
};
