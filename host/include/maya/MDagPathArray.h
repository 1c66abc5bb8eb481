#pragma once

#include <maya/MArrayBase.h>
#include <maya/MDagPath.h>

// A growable array of DAG paths.
class MDagPathArray : public host_detail::MArrayBase<MDagPath> {
public:
    using MArrayBase::MArrayBase;
    MDagPathArray() = default;
    void copy(const MDagPathArray& source) { *this = source; }
};
