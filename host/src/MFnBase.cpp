/*
 * Holds and validates the MObject that each function set works on.
 */
#include <maya/MFnBase.h>
#include <maya/MString.h>

MObject MFnBase::object(MStatus* status) const {
    if (status != nullptr)
        *status = obj.isNull() ? MS::kFailure : MS::kSuccess;
    return obj;
}

MStatus MFnBase::setObject(const MObject& object) {
    // A null object is always accepted; an object of the wrong kind clears obj.
    if (!object.isNull() && !object.hasFn(type())) {
        obj = MObject();
        return MStatus(MS::kInvalidParameter, "object is not of a kind this function set supports");
    }
    obj = object;
    return MS::kSuccess;
}
