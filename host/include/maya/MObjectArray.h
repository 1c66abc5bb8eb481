#pragma once

#include <maya/MArrayBase.h>
#include <maya/MObject.h>

// A growable array of object handles.
class MObjectArray : public host_detail::MArrayBase<MObject> {
public:
    using MArrayBase::MArrayBase;
    MObjectArray() = default;
    void copy(const MObjectArray& source) { *this = source; }
};
