#pragma once

#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

#include <iosfwd>

// Base of data types defined by plug-ins. The host creates instances through the creator
// given at registration, copies values with copy, and stores them in scenes through the
// read and write functions: the text form as tokens of the scene's statement language, the
// binary form as bytes.
class MPxData {
public:
    enum Type { kData = 0, kGeometryData = 1, kLast };

    MPxData() = default;
    virtual ~MPxData() = default;
    MPxData(const MPxData&) = delete;
    MPxData& operator=(const MPxData&) = delete;

    // Reads the value from args starting at lastElement; on return lastElement is the index
    // of the last argument used. The default reads nothing and fails.
    virtual MStatus readASCII(const MArgList& args, unsigned int& lastElement);
    // Reads length bytes of the binary form. The default fails.
    virtual MStatus readBinary(std::istream& in, unsigned int length);
    virtual MStatus writeASCII(std::ostream& out);
    virtual MStatus writeBinary(std::ostream& out);
    virtual void copy(const MPxData& source) = 0;
    virtual MTypeId typeId() const = 0;
    virtual MString name() const = 0;
};
