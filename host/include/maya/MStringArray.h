#pragma once

#include <maya/MArrayBase.h>
#include <maya/MString.h>

#include <iosfwd>

// A growable array of host strings.
class MStringArray : public host_detail::MArrayBase<MString> {
public:
    using MArrayBase::MArrayBase;
    MStringArray() = default;
    void copy(const MStringArray& source) { *this = source; }
    // Position of the first element equal to text, or -1.
    int indexOf(const MString& text) const;
};

// Writes the elements separated by ", ".
std::ostream& operator<<(std::ostream& out, const MStringArray& array);
