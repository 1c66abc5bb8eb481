#pragma once

// An invocation read against a syntax: which flags were used with which values, the command
// arguments and the objects. Positions refer to the argument list kept here, so values are
// converted only when a command asks for them (after the parse has checked they fit).

#include "SyntaxData.h"

#include <maya/MArgList.h>
#include <maya/MSelectionList.h>
#include <maya/MStatus.h>
#include <maya/MStringArray.h>

#include <vector>

namespace host_detail {

struct FlagUse {
    unsigned int flagPosition = 0;
    unsigned int firstValue = 0;
    // Below the flag's value count only in query mode, where values may be left out.
    unsigned int valueCount = 0;
};

struct ParsedArguments {
    // A copy: commands parse against a syntax returned by value.
    SyntaxData syntax;
    MArgList args;
    // Per flag of the syntax, in the order used.
    std::vector<std::vector<FlagUse>> uses;
    std::vector<unsigned int> commandArgPositions;
    // Object texts as given (brace lists flattened), or of the active selection when that
    // stood in for them.
    MStringArray objectTexts;
    // Filled for a selection-list object format.
    MSelectionList objects;
    bool query = false;
    bool edit = false;
    unsigned int flagUseCount = 0;

    // The uses of the flag named (with or without dash); null for a name the syntax lacks.
    const std::vector<FlagUse>* usesOf(const char* flagName) const;
};

// Reads args against syntax into parsed. On failure the status text says what is wrong,
// naming the flag or argument as written, and parsed holds no flags, arguments or objects.
MStatus parseArguments(const SyntaxData& syntax, const MArgList& args, ParsedArguments& parsed);

} // namespace host_detail
