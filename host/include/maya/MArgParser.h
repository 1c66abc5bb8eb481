#pragma once

#include <maya/MArgList.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include <memory>

namespace host_detail {
struct ParsedArguments;
}

// An invocation's arguments read against a command's syntax. Construction parses: flags by
// short or long name, the right number and kinds of values per flag, the query and edit
// modes, the command arguments and the objects. A failing parse returns a status whose text
// says what is wrong (and shows nothing: the command engine reports it); the parser then
// answers as if nothing was given.
//
// -q/-query and -e/-edit select the modes when the syntax enables them. A command may also
// name one of its own flags -e (or -q): on the command line that name is the command's flag
// when a value of the flag's kind follows it (or the other mode is already selected), and the
// mode otherwise; the long mode names are never ambiguous in practice.
//
// Flag names in queries may be given with or without their dash. In query mode a flag's
// values may be left out (unless the syntax asks for them); reading a value that was left out
// fails.
class MArgParser {
public:
    MArgParser();
    MArgParser(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus = nullptr);
    virtual ~MArgParser();
    MArgParser(const MArgParser& other);
    MArgParser& operator=(const MArgParser& other);

    bool isFlagSet(const char* flag, MStatus* ReturnStatus = nullptr) const;
    bool isEdit(MStatus* ReturnStatus = nullptr) const;
    bool isQuery(MStatus* ReturnStatus = nullptr) const;
    // Uses of the command's flags (-q and -e not counted).
    unsigned int numberOfFlagsUsed() const;
    unsigned int numberOfFlagUses(const char* flag) const;

    // Values of the first use of the flag.
    MStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, unsigned int& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
    MStatus getFlagArgument(const char* flag, unsigned int index, MString& result) const;
    bool flagArgumentBool(const char* flag, unsigned int index,
                          MStatus* ReturnStatus = nullptr) const;
    int flagArgumentInt(const char* flag, unsigned int index,
                        MStatus* ReturnStatus = nullptr) const;
    double flagArgumentDouble(const char* flag, unsigned int index,
                              MStatus* ReturnStatus = nullptr) const;
    MString flagArgumentString(const char* flag, unsigned int index,
                               MStatus* ReturnStatus = nullptr) const;

    // A multi-use flag: the values of use i, and where use i's flag stands in the
    // invocation's argument list.
    MStatus getFlagArgumentList(const char* flag, unsigned int i, MArgList& args) const;
    MStatus getFlagArgumentPosition(const char* flag, unsigned int i, unsigned int& position) const;

    MStatus getCommandArgument(unsigned int index, bool& result) const;
    MStatus getCommandArgument(unsigned int index, int& result) const;
    MStatus getCommandArgument(unsigned int index, unsigned int& result) const;
    MStatus getCommandArgument(unsigned int index, double& result) const;
    MStatus getCommandArgument(unsigned int index, MString& result) const;
    bool commandArgumentBool(unsigned int index, MStatus* ReturnStatus = nullptr) const;
    int commandArgumentInt(unsigned int index, MStatus* ReturnStatus = nullptr) const;
    double commandArgumentDouble(unsigned int index, MStatus* ReturnStatus = nullptr) const;
    MString commandArgumentString(unsigned int index, MStatus* ReturnStatus = nullptr) const;

    // The objects as given; for a selection-list syntax that fell back on the active
    // selection, the selected items' names.
    MStatus getObjects(MStringArray& result) const;

protected:
    const host_detail::ParsedArguments& parsedArguments() const { return *parsed; }

private:
    // Immutable once parsed, so copies share it.
    std::shared_ptr<const host_detail::ParsedArguments> parsed;

    template <typename T>
    MStatus flagValue(const char* flag, unsigned int index, T& result) const;
    template <typename T>
    MStatus commandValue(unsigned int index, T& result) const;
};
