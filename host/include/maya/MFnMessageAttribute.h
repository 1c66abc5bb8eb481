#pragma once

#include <maya/MFnAttribute.h>

// Attributes without a value, used only to connect nodes to each other.
class MFnMessageAttribute : public MFnAttribute {
public:
    MFnMessageAttribute() = default;
    explicit MFnMessageAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMessageAttribute; }

    MObject create(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
};
