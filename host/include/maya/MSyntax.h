#pragma once

#include <maya/MStatus.h>

#include <memory>

namespace host_detail {
struct SyntaxData;
}

// The flags and arguments a command accepts. Commands return one from their syntax creator;
// the command engine keeps it with the command object (MPxCommand::syntax) and MArgParser /
// MArgDatabase read invocations against it.
//
// Flag names may be given with or without their dash ("-name" or "name").
class MSyntax {
public:
    enum MArgType {
        kInvalidArgType,
        kNoArg,
        kBoolean,
        kLong,
        kDouble,
        kString,
        kUnsigned,
        kDistance,
        kAngle,
        kTime,
        kSelectionItem,
        kLastArgType
    };

    // What the arguments after the flags are: none at all, plain texts, or names of scene
    // items (nodes, plugs, components) that are looked up when the command is parsed.
    enum MObjectFormat {
        kInvalidObjectFormat,
        kNone,
        kStringObjects,
        kSelectionList,
        kLastObjectFormat
    };

    MSyntax();
    MSyntax(const MSyntax& other);
    MSyntax(MSyntax&& other) noexcept;
    MSyntax& operator=(const MSyntax& other);
    MSyntax& operator=(MSyntax&& other) noexcept;
    ~MSyntax();

    // Fails with kFailure when either name is taken by a flag of this syntax, with
    // kInvalidParameter for an empty name or an argument type that is not a value kind.
    // kNoArg ends the list of values.
    MStatus addFlag(const char* shortName, const char* longName, MArgType argType1 = kNoArg,
                    MArgType argType2 = kNoArg, MArgType argType3 = kNoArg,
                    MArgType argType4 = kNoArg, MArgType argType5 = kNoArg,
                    MArgType argType6 = kNoArg);
    // The flag may be given several times; each use carries its own values. Fails with
    // kInvalidParameter for a flag this syntax does not have.
    MStatus makeFlagMultiUse(const char* flagName);
    // In query mode the flag still takes its values; optional ones may be left out.
    MStatus makeFlagQueryWithFullArgs(const char* flagName, bool queryArgsOptional);

    // A command argument: the arguments that are not flags or flag values fill these first,
    // in order; the rest are the command's objects.
    MStatus addArg(MArgType argType);

    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects = 0);
    MStatus setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects,
                          unsigned int maximumObjects);
    MStatus setMinObjects(unsigned int minimumObjects);
    MStatus setMaxObjects(unsigned int maximumObjects);
    unsigned int minObjects(MStatus* status = nullptr) const;
    unsigned int maxObjects(MStatus* status = nullptr) const;
    // With a selection-list object format: no objects given means the active selection.
    void useSelectionAsDefault(bool useSelection);

    // -q / -query and -e / -edit select the query and edit modes.
    MStatus enableQuery(bool supportsQuery = true);
    MStatus enableEdit(bool supportsEdit = true);
    bool canQuery() const;
    bool canEdit() const;

    // Host extension: the syntax definition for the argument parser.
    const host_detail::SyntaxData& data() const { return *definition; }

private:
    std::unique_ptr<host_detail::SyntaxData> definition;
};
