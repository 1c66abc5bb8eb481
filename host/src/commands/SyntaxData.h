#pragma once

// What an MSyntax holds: the flags with their value kinds, the command arguments and the
// rules for the objects. The argument parser reads it directly.

#include <maya/MSyntax.h>

#include <climits>
#include <string>
#include <string_view>
#include <vector>

namespace host_detail {

struct FlagDefinition {
    // Without the dash.
    std::string shortName;
    std::string longName;
    std::vector<MSyntax::MArgType> valueTypes;
    bool multiUse = false;
    bool queryWithFullArgs = false;
    bool queryArgsOptional = false;

    bool isNamed(std::string_view name) const { return name == shortName || name == longName; }
    // "-longName", the form messages name the flag by.
    std::string displayName() const { return "-" + (longName.empty() ? shortName : longName); }
};

struct SyntaxData {
    std::vector<FlagDefinition> flags;
    std::vector<MSyntax::MArgType> commandArgTypes;
    MSyntax::MObjectFormat objectFormat = MSyntax::kNone;
    unsigned int minObjects = 0;
    unsigned int maxObjects = UINT_MAX;
    bool selectionAsDefault = false;
    bool queryEnabled = false;
    bool editEnabled = false;

    // Position in flags, or -1.
    int findFlag(std::string_view nameWithOrWithoutDash) const;
};

// The name without its leading dash, if it has one.
std::string_view flagNameWithoutDash(std::string_view name);

} // namespace host_detail
