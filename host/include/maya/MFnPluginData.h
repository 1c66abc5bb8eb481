#pragma once

#include <maya/MFnData.h>
#include <maya/MTypeId.h>

class MPxData;

// Values of data types registered by plug-ins.
class MFnPluginData : public MFnData {
public:
    MFnPluginData() = default;
    explicit MFnPluginData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kPluginData; }

    // A new value of the registered data type with that id (made by its creator); fails with
    // kInvalidParameter for an unknown id.
    MObject create(const MTypeId& id, MStatus* status = nullptr);
    MPxData* data(MStatus* status = nullptr);
    const MPxData* constData(MStatus* status = nullptr) const;
    MTypeId typeId(MStatus* status = nullptr) const;
};
