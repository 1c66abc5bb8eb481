#pragma once

// Flags and objects of a built-in command, read straight from its argument list: each flag
// takes a fixed number of values in a row (none in query mode, as the host's query flags
// take none), everything else is an object argument. Scripts write these, so every mistake
// is a failing status with a text that names the flag.

#include <maya/MArgList.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace host_builtins {

struct FlagDefinition {
    const char* shortName; // without the dash
    const char* longName;
    unsigned int valueCount;
};

class BuiltinArgs {
public:
    // -q/-query and -e/-edit are understood by every command that lists them.
    MStatus parse(const MArgList& args, std::initializer_list<FlagDefinition> flags);

    bool isQuery() const { return query; }
    bool isEdit() const { return edit; }
    // By short name.
    bool isSet(const char* shortName) const;
    unsigned int useCount(const char* shortName) const;
    // Value `value` of use `use` of a flag.
    MStatus flagString(const char* shortName, MString& out, unsigned int value = 0,
                       unsigned int use = 0) const;
    MStatus flagDouble(const char* shortName, double& out, unsigned int value = 0,
                       unsigned int use = 0) const;
    MStatus flagInt(const char* shortName, int& out, unsigned int value = 0,
                    unsigned int use = 0) const;
    MStatus flagBool(const char* shortName, bool& out, unsigned int value = 0,
                     unsigned int use = 0) const;

    unsigned int objectCount() const { return static_cast<unsigned int>(objects.size()); }
    // Position of object argument i in the argument list.
    unsigned int objectIndex(unsigned int i) const { return objects[i]; }
    MString objectString(unsigned int i) const;
    MStringArray objectStrings() const;
    const MArgList& list() const { return *arguments; }

private:
    struct Use {
        std::string flag; // short name
        unsigned int first = 0;
    };
    const Use* findUse(const char* shortName, unsigned int use) const;
    MStatus valueIndex(const char* shortName, unsigned int value, unsigned int use,
                       unsigned int& index) const;

    const MArgList* arguments = nullptr;
    std::vector<Use> uses;
    std::vector<unsigned int> objects;
    bool query = false;
    bool edit = false;
};

// "Flag -x needs N value(s)" style helpers for commands.
MStatus invalid(const std::string& text);

// The objects the names name; fails naming the first name that matches nothing.
MStatus selectionFromNames(const MStringArray& names, MSelectionList& list);

} // namespace host_builtins
