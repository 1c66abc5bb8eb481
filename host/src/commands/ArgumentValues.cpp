/*
 * Checks and reads single script arguments as the kinds a syntax or command expects. Every
 * mismatch becomes a kInvalidParameter status whose text quotes the value. valueProblem calls
 * check, which tries the matching MArgList accessor and keeps only its status, and builds the
 * message only when that fails. The readArgument overloads read a value and build the message
 * through notA. copyArgument re-adds one argument to another list as the same kind.
 */
#include "ArgumentValues.h"

#include "../script/ScriptError.h"

#include <climits>
#include <cmath>

namespace host_detail {
namespace {

// An argument that cannot be read as a string, such as an array, is named "a list" in the message
// rather than quoted.
std::string quotedValue(const MArgList& args, unsigned int position) {
    MStatus status;
    const MString text = args.asString(position, &status);
    if (!status)
        return "a list";
    return host_script::quotedForMessage(text.str());
}

MStatus notA(const MArgList& args, unsigned int position, const char* kind) {
    return MStatus(MS::kInvalidParameter, MString(quotedValue(args, position) + " is not " + kind));
}

// Distance, angle and time are all read as doubles, so messages call them plain numbers.
const char* kindName(MSyntax::MArgType type) {
    switch (type) {
    case MSyntax::kBoolean:
        return "a boolean";
    case MSyntax::kLong:
        return "an integer";
    case MSyntax::kUnsigned:
        return "an unsigned integer";
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime:
        return "a number";
    default:
        return "a single value";
    }
}

MStatus check(const MArgList& args, unsigned int position, MSyntax::MArgType type) {
    MStatus status;
    switch (type) {
    case MSyntax::kBoolean:
        args.asBool(position, &status);
        break;
    case MSyntax::kLong:
        args.asInt(position, &status);
        break;
    // Unsigned values go through readArgument's stricter check. Only its status is used;
    // valueProblem builds its own message.
    case MSyntax::kUnsigned: {
        unsigned int value = 0;
        status = readArgument(args, position, value);
        break;
    }
    case MSyntax::kDouble:
    case MSyntax::kDistance:
    case MSyntax::kAngle:
    case MSyntax::kTime:
        args.asDouble(position, &status);
        break;
    default:
        // A text argument reads as itself; checking it must not copy what may be a whole
        // pasted document.
        if (position < args.length() && (args.type(position) == MArgList::Type::kString ||
                                         args.type(position) == MArgList::Type::kFlag))
            break;
        // Other argument kinds, such as arrays, are converted to see whether they read as one
        // value.
        args.asString(position, &status);
        break;
    }
    return status;
}

} // namespace

std::string valueProblem(const MArgList& args, unsigned int position, MSyntax::MArgType type) {
    if (check(args, position, type))
        return std::string();
    return quotedValue(args, position) + " is not " + kindName(type);
}

MStatus readArgument(const MArgList& args, unsigned int position, bool& value) {
    MStatus status;
    value = args.asBool(position, &status);
    return status ? status : notA(args, position, "a boolean");
}

MStatus readArgument(const MArgList& args, unsigned int position, int& value) {
    MStatus status;
    value = args.asInt(position, &status);
    return status ? status : notA(args, position, "an integer");
}

// For example, 3.0 gives 3, while 3.5 (not whole), -1 (negative) and 5e9 (above UINT_MAX) fail.
// value is zeroed first, so a failure leaves 0.
MStatus readArgument(const MArgList& args, unsigned int position, unsigned int& value) {
    value = 0;
    MStatus status;
    // Reading as a double rather than an int lets negative and fractional input be caught instead
    // of being converted.
    const double number = args.asDouble(position, &status);
    if (!status || std::trunc(number) != number || number < 0.0 ||
        number > static_cast<double>(UINT_MAX))
        return notA(args, position, "an unsigned integer");
    value = static_cast<unsigned int>(number);
    return MS::kSuccess;
}

MStatus readArgument(const MArgList& args, unsigned int position, double& value) {
    MStatus status;
    value = args.asDouble(position, &status);
    return status ? status : notA(args, position, "a number");
}

MStatus readArgument(const MArgList& args, unsigned int position, MString& value) {
    MStatus status;
    value = args.asString(position, &status);
    return status ? status : notA(args, position, "a single value");
}

void copyArgument(const MArgList& source, unsigned int position, MArgList& target) {
    // MArgList's array accessors take their index by reference and move it past the array, so they
    // get this copy and position stays as given.
    unsigned int index = position;
    switch (source.type(position)) {
    case MArgList::Type::kBool:
        target.addArg(source.asBool(position));
        break;
    case MArgList::Type::kInt:
        target.addArg(source.asInt(position));
        break;
    case MArgList::Type::kDouble:
        target.addArg(source.asDouble(position));
        break;
    case MArgList::Type::kString:
        target.addString(source.asString(position));
        break;
    case MArgList::Type::kFlag:
        target.addFlag(source.asString(position));
        break;
    case MArgList::Type::kIntArray:
        target.addArg(source.asIntArray(index));
        break;
    case MArgList::Type::kDoubleArray:
        target.addArg(source.asDoubleArray(index));
        break;
    case MArgList::Type::kStringArray:
        target.addArg(source.asStringArray(index));
        break;
    }
}

} // namespace host_detail
