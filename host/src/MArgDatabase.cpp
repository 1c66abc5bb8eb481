/*
 * Resolves argument texts into selection-list entries on top of MArgParser. Flag and command
 * arguments are read as names and added through addNamed. getObjects either copies a selection
 * list the parse already built or resolves each object text in turn.
 */
#include <maya/MArgDatabase.h>

#include "commands/ParsedArguments.h"

#include <string>

namespace {

// Names are looked up one by one so that the failure names the one that matched nothing.
MStatus addNamed(const MString& name, MSelectionList& list) {
    // A name that matches nothing fails with kInvalidParameter and quotes the name.
    if (!list.add(name))
        return MStatus(MS::kInvalidParameter, MString("No object matches name: " + name.str()));
    return MS::kSuccess;
}

} // namespace

MArgDatabase::MArgDatabase(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus)
    : MArgParser(syntax, argList, ReturnStatus) {}

MStatus MArgDatabase::getFlagArgument(const char* flag, unsigned int index,
                                      MSelectionList& result) const {
    MString name;
    MStatus status = MArgParser::getFlagArgument(flag, index, name);
    if (!status)
        return status;
    return addNamed(name, result);
}

MStatus MArgDatabase::getCommandArgument(unsigned int index, MSelectionList& result) const {
    MString name;
    MStatus status = MArgParser::getCommandArgument(index, name);
    if (!status)
        return status;
    return addNamed(name, result);
}

MStatus MArgDatabase::getObjects(MSelectionList& result) const {
    const host_detail::ParsedArguments& arguments = parsedArguments();
    // The syntax asked for a selection list, so the parse already holds the objects and no names
    // are looked up here.
    if (arguments.syntax.objectFormat == MSyntax::kSelectionList) {
        result = arguments.objects;
        return MS::kSuccess;
    }
    // If a name fails partway, result keeps the names added before it.
    result.clear();
    for (const MString& name : arguments.objectTexts) {
        MStatus status = addNamed(name, result);
        if (!status)
            return status;
    }
    return MS::kSuccess;
}
