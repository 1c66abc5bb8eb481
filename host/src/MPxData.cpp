/*
 * Default serialization for custom data types: each text or binary read and write reports
 * kNotImplemented with a message, so a type supports only the forms it overrides.
 */
#include <maya/MPxData.h>

MStatus MPxData::readASCII(const MArgList&, unsigned int&) {
    return MStatus(MS::kNotImplemented, "data type has no text form");
}

MStatus MPxData::readBinary(std::istream&, unsigned int) {
    return MStatus(MS::kNotImplemented, "data type has no binary form");
}

MStatus MPxData::writeASCII(std::ostream&) {
    return MStatus(MS::kNotImplemented, "data type has no text form");
}

MStatus MPxData::writeBinary(std::ostream&) {
    return MStatus(MS::kNotImplemented, "data type has no binary form");
}
