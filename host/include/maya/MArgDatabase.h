#pragma once

#include <maya/MArgParser.h>
#include <maya/MSelectionList.h>

// The argument parser with access to the scene: objects and selection-item values as
// selection lists.
class MArgDatabase : public MArgParser {
public:
    MArgDatabase() = default;
    MArgDatabase(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus = nullptr);

    using MArgParser::getCommandArgument;
    using MArgParser::getFlagArgument;
    using MArgParser::getObjects;

    // Adds what the value names (MSelectionList::add); fails when nothing matches.
    MStatus getFlagArgument(const char* flag, unsigned int index, MSelectionList& result) const;
    MStatus getCommandArgument(unsigned int index, MSelectionList& result) const;

    // The command's objects. For a selection-list syntax they were looked up when parsing
    // (with the active selection standing in when none were given and the syntax says so);
    // plain texts are looked up now. The list is replaced.
    MStatus getObjects(MSelectionList& result) const;
};
