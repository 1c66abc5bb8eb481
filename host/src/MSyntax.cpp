/*
 * Describes a command's syntax: flags with up to six value types, positional argument types,
 * object-list format and count limits, and query, edit and selection-default switches, all held in
 * one SyntaxData owned by each MSyntax. Flag lookups accept names with or without a leading dash,
 * which is stripped before names are stored or compared. Setters validate their input and report
 * failures through MStatus, leaving the definition unchanged on error.
 */
#include <maya/MString.h>
#include <maya/MSyntax.h>

#include "commands/SyntaxData.h"

#include <utility>

namespace host_detail {

std::string_view flagNameWithoutDash(std::string_view name) {
    if (!name.empty() && name.front() == '-')
        name.remove_prefix(1);
    return name;
}

// An empty name, including a lone dash, matches no flag; otherwise the first flag that isNamed
// accepts wins.
int SyntaxData::findFlag(std::string_view nameWithOrWithoutDash) const {
    const std::string_view name = flagNameWithoutDash(nameWithOrWithoutDash);
    if (name.empty())
        return -1;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i].isNamed(name))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace host_detail

namespace {

// Value types lie strictly between kNoArg and kLastArgType; both bounds are rejected.
bool isValueType(MSyntax::MArgType type) {
    return type > MSyntax::kNoArg && type < MSyntax::kLastArgType;
}

std::string nameOf(const char* name) {
    return name != nullptr ? std::string(host_detail::flagNameWithoutDash(name)) : std::string();
}

MStatus unknownFlag(const char* flagName) {
    return MStatus(MS::kInvalidParameter,
                   MString("the syntax has no flag '" + nameOf(flagName) + "'"));
}

} // namespace

MSyntax::MSyntax() : definition(std::make_unique<host_detail::SyntaxData>()) {}

// Each syntax owns its own copy of the definition, so copies change independently.
MSyntax::MSyntax(const MSyntax& other)
    : definition(std::make_unique<host_detail::SyntaxData>(*other.definition)) {}

// A moved-from syntax stays usable (an empty syntax), as callers may reuse it.
MSyntax::MSyntax(MSyntax&& other) noexcept
    : definition(std::exchange(other.definition, std::make_unique<host_detail::SyntaxData>())) {}

// Copies into the existing definition, so this syntax keeps the same SyntaxData object.
MSyntax& MSyntax::operator=(const MSyntax& other) {
    if (this != &other)
        *definition = *other.definition;
    return *this;
}

// Swaps definitions, so other ends up holding this syntax's previous contents rather than an empty
// one.
MSyntax& MSyntax::operator=(MSyntax&& other) noexcept {
    if (this != &other)
        std::swap(definition, other.definition);
    return *this;
}

MSyntax::~MSyntax() = default;

// Needs at least one name, and neither name may already match any flag. Value types are read in
// order and stop at the first kNoArg, so types A, kNoArg, B keep only A; a type outside the value
// range fails the whole call and adds nothing.
MStatus MSyntax::addFlag(const char* shortName, const char* longName, MArgType argType1,
                         MArgType argType2, MArgType argType3, MArgType argType4, MArgType argType5,
                         MArgType argType6) {
    host_detail::FlagDefinition flag;
    flag.shortName = nameOf(shortName);
    flag.longName = nameOf(longName);
    if (flag.shortName.empty() && flag.longName.empty())
        return MStatus(MS::kInvalidParameter, "a flag needs a short or a long name");
    for (const std::string* name : {&flag.shortName, &flag.longName}) {
        if (!name->empty() && definition->findFlag(*name) >= 0)
            return MStatus(MS::kFailure,
                           MString("the flag name '-" + *name + "' is already in use"));
    }
    for (const MArgType type : {argType1, argType2, argType3, argType4, argType5, argType6}) {
        if (type == kNoArg)
            break;
        if (!isValueType(type))
            return MStatus(MS::kInvalidParameter,
                           MString("invalid argument type for flag " + flag.displayName()));
        flag.valueTypes.push_back(type);
    }
    definition->flags.push_back(std::move(flag));
    return MS::kSuccess;
}

// A null name is looked up as empty, which never matches, so it reports an unknown flag.
MStatus MSyntax::makeFlagMultiUse(const char* flagName) {
    const int index = definition->findFlag(flagName != nullptr ? flagName : "");
    if (index < 0)
        return unknownFlag(flagName);
    definition->flags[static_cast<std::size_t>(index)].multiUse = true;
    return MS::kSuccess;
}

// Marks the flag for full-argument queries and stores queryArgsOptional alongside.
MStatus MSyntax::makeFlagQueryWithFullArgs(const char* flagName, bool queryArgsOptional) {
    const int index = definition->findFlag(flagName != nullptr ? flagName : "");
    if (index < 0)
        return unknownFlag(flagName);
    host_detail::FlagDefinition& flag = definition->flags[static_cast<std::size_t>(index)];
    flag.queryWithFullArgs = true;
    flag.queryArgsOptional = queryArgsOptional;
    return MS::kSuccess;
}

MStatus MSyntax::addArg(MArgType argType) {
    if (!isValueType(argType))
        return MStatus(MS::kInvalidParameter, "invalid command argument type");
    definition->commandArgTypes.push_back(argType);
    return MS::kSuccess;
}

// UINT_MAX serves as no upper limit on the object count.
MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects) {
    return setObjectType(objectFormat, minimumObjects, UINT_MAX);
}

// Both format bounds are exclusive sentinels, and the minimum may not exceed the maximum; on
// failure nothing is changed.
MStatus MSyntax::setObjectType(MObjectFormat objectFormat, unsigned int minimumObjects,
                               unsigned int maximumObjects) {
    if (objectFormat <= kInvalidObjectFormat || objectFormat >= kLastObjectFormat)
        return MStatus(MS::kInvalidParameter, "invalid object format");
    if (minimumObjects > maximumObjects)
        return MStatus(MS::kInvalidParameter, "minimum objects exceed the maximum");
    definition->objectFormat = objectFormat;
    definition->minObjects = minimumObjects;
    definition->maxObjects = maximumObjects;
    return MS::kSuccess;
}

// setMinObjects and setMaxObjects each check against the other bound, so the minimum never exceeds
// the maximum.
MStatus MSyntax::setMinObjects(unsigned int minimumObjects) {
    if (minimumObjects > definition->maxObjects)
        return MStatus(MS::kInvalidParameter, "minimum objects exceed the maximum");
    definition->minObjects = minimumObjects;
    return MS::kSuccess;
}

MStatus MSyntax::setMaxObjects(unsigned int maximumObjects) {
    if (maximumObjects < definition->minObjects)
        return MStatus(MS::kInvalidParameter, "maximum objects below the minimum");
    definition->maxObjects = maximumObjects;
    return MS::kSuccess;
}

unsigned int MSyntax::minObjects(MStatus* status) const {
    if (status != nullptr)
        *status = MS::kSuccess;
    return definition->minObjects;
}

unsigned int MSyntax::maxObjects(MStatus* status) const {
    if (status != nullptr)
        *status = MS::kSuccess;
    return definition->maxObjects;
}

void MSyntax::useSelectionAsDefault(bool useSelection) {
    definition->selectionAsDefault = useSelection;
}

MStatus MSyntax::enableQuery(bool supportsQuery) {
    definition->queryEnabled = supportsQuery;
    return MS::kSuccess;
}

MStatus MSyntax::enableEdit(bool supportsEdit) {
    definition->editEnabled = supportsEdit;
    return MS::kSuccess;
}

bool MSyntax::canQuery() const {
    return definition->queryEnabled;
}

bool MSyntax::canEdit() const {
    return definition->editEnabled;
}
