#pragma once

// The lines the shell writes to standard output. Each function gives the line without its
// newline.

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MString.h>
#include <maya/MStringArray.h>

#include <string>
#include <string_view>
#include <variant>

namespace host_script {

// What a command left as its result; monostate when it set none.
using ResultValue =
    std::variant<std::monostate, bool, int, double, MString, MIntArray, MDoubleArray, MStringArray>;

// Booleans as 1/0, integers in decimal, doubles in the shortest text that reads back as the
// same double, strings as they are, arrays as their elements joined by single spaces.
std::string formatValue(bool value);
std::string formatValue(int value);
std::string formatValue(double value);
std::string formatValue(const MString& value);
// Without this a literal would convert to bool.
std::string formatValue(const char* value);
std::string formatValue(const MIntArray& values);
std::string formatValue(const MDoubleArray& values);
std::string formatValue(const MStringArray& values);
// Empty for monostate.
std::string formatValue(const ResultValue& value);

bool hasResult(const ResultValue& value);

// "// Result: VALUE //"
std::string resultLine(std::string_view formattedValue);
// "// Warning: TEXT //"
std::string warningLine(std::string_view text);
// "// Error: COMMAND: TEXT //"
std::string errorLine(std::string_view command, std::string_view text);
// "// Command: TEXT //", written before a statement runs when echo is on.
std::string commandLine(std::string_view statementText);

} // namespace host_script
