#pragma once

#include <maya/MFn.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

// Base of the function sets: a function set works on one object whose kind it supports.
class MFnBase {
public:
    MFnBase() = default;
    virtual ~MFnBase() = default;

    // The kind of object this function set works on.
    virtual MFn::Type type() const { return MFn::kBase; }
    bool hasObj(MFn::Type kind) const { return host_detail::isKindOf(kind, type()); }
    bool hasObj(const MObject& object) const { return object.hasFn(type()); }
    MObject object(MStatus* status = nullptr) const;
    // Fails with kInvalidParameter, keeping no object, when the object is not of a supported
    // kind; the null object is accepted and leaves the function set empty.
    virtual MStatus setObject(const MObject& object);

protected:
    MObject obj;
};
