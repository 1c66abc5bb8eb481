/*
 * Reads a command's flags and plain arguments from one parse made in the constructor.
 * parseArguments fills a ParsedArguments that copies of the parser share as const. Each getter
 * finds a flag's uses, or a command argument's position, and converts the stored argument through
 * readArgument. The value getters read only a flag's first use, while getFlagArgumentList and
 * getFlagArgumentPosition pick a use by number. A failed value read returns a status naming the
 * flag or argument and leaves the result at its type's default.
 */
#include <maya/MArgParser.h>

#include "commands/ArgumentValues.h"
#include "commands/ParsedArguments.h"

#include <string>

namespace {

// Writes a flag with exactly one leading dash, whether or not it was given with one, so "r" and
// "-r" both give "-r". A null flag reads as empty.
std::string dashed(const char* flag) {
    const std::string_view name = host_detail::flagNameWithoutDash(flag != nullptr ? flag : "");
    return "-" + std::string(name);
}

void setStatus(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

MStatus undefinedFlag(const char* flag) {
    return MStatus(MS::kInvalidParameter,
                   MString("Flag '" + dashed(flag) + "' is not defined for this command"));
}

// The value's own complaint with the flag it belongs to.
MStatus namedProblem(const std::string& where, const MStatus& status) {
    if (status)
        return status;
    return MStatus(status.statusCode(), MString("Invalid argument type for " + where + ": " +
                                                status.errorString().str()));
}

} // namespace

// A default parser points at an empty parse, so every getter can dereference parsed.
MArgParser::MArgParser() : parsed(std::make_shared<const host_detail::ParsedArguments>()) {}

// The parse's status reaches only ReturnStatus. The parsed result is kept even when parsing
// failed.
MArgParser::MArgParser(const MSyntax& syntax, const MArgList& argList, MStatus* ReturnStatus) {
    auto arguments = std::make_shared<host_detail::ParsedArguments>();
    setStatus(ReturnStatus, host_detail::parseArguments(syntax.data(), argList, *arguments));
    parsed = std::move(arguments);
}

MArgParser::~MArgParser() = default;
// Copies share the same const parse instead of parsing again.
MArgParser::MArgParser(const MArgParser& other) = default;
MArgParser& MArgParser::operator=(const MArgParser& other) = default;

// usesOf returns null for a flag the syntax does not define, which is an error. It returns an
// empty list for a defined flag that was not used, which simply gives false.
bool MArgParser::isFlagSet(const char* flag, MStatus* ReturnStatus) const {
    const std::vector<host_detail::FlagUse>* uses = parsed->usesOf(flag);
    setStatus(ReturnStatus, uses != nullptr ? MStatus(MS::kSuccess) : undefinedFlag(flag));
    return uses != nullptr && !uses->empty();
}

bool MArgParser::isEdit(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MS::kSuccess);
    return parsed->edit;
}

bool MArgParser::isQuery(MStatus* ReturnStatus) const {
    setStatus(ReturnStatus, MS::kSuccess);
    return parsed->query;
}

unsigned int MArgParser::numberOfFlagsUsed() const {
    return parsed->flagUseCount;
}

// An undefined flag counts as 0 uses, with no error reported.
unsigned int MArgParser::numberOfFlagUses(const char* flag) const {
    const std::vector<host_detail::FlagUse>* uses = parsed->usesOf(flag);
    return uses != nullptr ? static_cast<unsigned int>(uses->size()) : 0;
}

// result is reset first, so every failure leaves a default value. Only the first use is read, and
// index picks a value within it, so index 1 reads from position firstValue + 1.
template <typename T>
MStatus MArgParser::flagValue(const char* flag, unsigned int index, T& result) const {
    result = T();
    const std::vector<host_detail::FlagUse>* uses = parsed->usesOf(flag);
    if (uses == nullptr)
        return undefinedFlag(flag);
    if (uses->empty())
        return MStatus(MS::kFailure, MString("Flag '" + dashed(flag) + "' is not set"));
    const host_detail::FlagUse& use = uses->front();
    // Messages number values from 1, so index 2 on a flag with two values says "has no value 3".
    if (index >= use.valueCount)
        return MStatus(MS::kInvalidParameter, MString("Flag '" + dashed(flag) + "' has no value " +
                                                      std::to_string(index + 1)));
    return namedProblem("flag '" + dashed(flag) + "'",
                        host_detail::readArgument(parsed->args, use.firstValue + index, result));
}

// commandArgPositions maps the nth plain argument to its position in parsed->args. Messages again
// count from 1.
template <typename T>
MStatus MArgParser::commandValue(unsigned int index, T& result) const {
    result = T();
    if (index >= parsed->commandArgPositions.size())
        return MStatus(MS::kInvalidParameter,
                       MString("The command has no argument " + std::to_string(index + 1)));
    return namedProblem(
        "command argument " + std::to_string(index + 1),
        host_detail::readArgument(parsed->args, parsed->commandArgPositions[index], result));
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, bool& result) const {
    return flagValue(flag, index, result);
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, int& result) const {
    return flagValue(flag, index, result);
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index,
                                    unsigned int& result) const {
    return flagValue(flag, index, result);
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, double& result) const {
    return flagValue(flag, index, result);
}

MStatus MArgParser::getFlagArgument(const char* flag, unsigned int index, MString& result) const {
    return flagValue(flag, index, result);
}

// Same reads as getFlagArgument, but the value is returned and the status goes to ReturnStatus.
bool MArgParser::flagArgumentBool(const char* flag, unsigned int index,
                                  MStatus* ReturnStatus) const {
    bool result = false;
    setStatus(ReturnStatus, flagValue(flag, index, result));
    return result;
}

int MArgParser::flagArgumentInt(const char* flag, unsigned int index, MStatus* ReturnStatus) const {
    int result = 0;
    setStatus(ReturnStatus, flagValue(flag, index, result));
    return result;
}

double MArgParser::flagArgumentDouble(const char* flag, unsigned int index,
                                      MStatus* ReturnStatus) const {
    double result = 0.0;
    setStatus(ReturnStatus, flagValue(flag, index, result));
    return result;
}

MString MArgParser::flagArgumentString(const char* flag, unsigned int index,
                                       MStatus* ReturnStatus) const {
    MString result;
    setStatus(ReturnStatus, flagValue(flag, index, result));
    return result;
}

// Copies the values of use i into a fresh list, one copyArgument per value, so a repeated flag can
// be read one use at a time. args is cleared first, so a failure leaves it empty.
MStatus MArgParser::getFlagArgumentList(const char* flag, unsigned int i, MArgList& args) const {
    args = MArgList();
    const std::vector<host_detail::FlagUse>* uses = parsed->usesOf(flag);
    if (uses == nullptr)
        return undefinedFlag(flag);
    if (i >= uses->size())
        return MStatus(MS::kInvalidParameter,
                       MString("Flag '" + dashed(flag) + "' has no use " + std::to_string(i + 1)));
    const host_detail::FlagUse& use = (*uses)[i];
    for (unsigned int k = 0; k < use.valueCount; ++k)
        host_detail::copyArgument(parsed->args, use.firstValue + k, args);
    return MS::kSuccess;
}

// position is where that use of the flag sits among the arguments. It is left unchanged on
// failure.
MStatus MArgParser::getFlagArgumentPosition(const char* flag, unsigned int i,
                                            unsigned int& position) const {
    const std::vector<host_detail::FlagUse>* uses = parsed->usesOf(flag);
    if (uses == nullptr)
        return undefinedFlag(flag);
    if (i >= uses->size())
        return MStatus(MS::kInvalidParameter,
                       MString("Flag '" + dashed(flag) + "' has no use " + std::to_string(i + 1)));
    position = (*uses)[i].flagPosition;
    return MS::kSuccess;
}

MStatus MArgParser::getCommandArgument(unsigned int index, bool& result) const {
    return commandValue(index, result);
}

MStatus MArgParser::getCommandArgument(unsigned int index, int& result) const {
    return commandValue(index, result);
}

MStatus MArgParser::getCommandArgument(unsigned int index, unsigned int& result) const {
    return commandValue(index, result);
}

MStatus MArgParser::getCommandArgument(unsigned int index, double& result) const {
    return commandValue(index, result);
}

MStatus MArgParser::getCommandArgument(unsigned int index, MString& result) const {
    return commandValue(index, result);
}

bool MArgParser::commandArgumentBool(unsigned int index, MStatus* ReturnStatus) const {
    bool result = false;
    setStatus(ReturnStatus, commandValue(index, result));
    return result;
}

int MArgParser::commandArgumentInt(unsigned int index, MStatus* ReturnStatus) const {
    int result = 0;
    setStatus(ReturnStatus, commandValue(index, result));
    return result;
}

double MArgParser::commandArgumentDouble(unsigned int index, MStatus* ReturnStatus) const {
    double result = 0.0;
    setStatus(ReturnStatus, commandValue(index, result));
    return result;
}

MString MArgParser::commandArgumentString(unsigned int index, MStatus* ReturnStatus) const {
    MString result;
    setStatus(ReturnStatus, commandValue(index, result));
    return result;
}

// The object texts are returned as parsed, with no lookup, so this always succeeds.
MStatus MArgParser::getObjects(MStringArray& result) const {
    result = parsed->objectTexts;
    return MS::kSuccess;
}
