/*
 * Turns command results and messages into the shell's output lines. Each value type has its own
 * formatValue overload, and a variant result is routed to the matching overload. Every line is
 * framed as "// Label: text //". Warnings and errors go through singleLine before framing, while
 * results and echoed commands are framed as given.
 */
#include "output.h"

#include "../PrintableText.h"

#include <charconv>
#include <type_traits>

namespace host_script {
namespace {

// Formats each element with formatValue and separates them with single spaces, so an empty array
// gives an empty string.
template <typename Array>
std::string joinElements(const Array& values) {
    std::string text;
    bool first = true;
    for (const auto& value : values) {
        if (!first)
            text += ' ';
        text += formatValue(value);
        first = false;
    }
    return text;
}

std::string framed(std::string_view label, std::string_view text) {
    std::string line = "// ";
    line += label;
    line += ": ";
    line += text;
    line += " //";
    return line;
}

} // namespace

std::string formatValue(bool value) {
    return value ? "1" : "0";
}

std::string formatValue(int value) {
    return std::to_string(value);
}

std::string formatValue(double value) {
    // Shortest round-trip form; any double fits in 32 characters ("-2.2250738585072014e-308").
    char buffer[32];
    // result.ptr marks the end of the written characters, because the buffer is not
    // null-terminated.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string formatValue(const MString& value) {
    return value.str();
}

// A null pointer gives an empty string instead of building a std::string from null.
std::string formatValue(const char* value) {
    return value != nullptr ? std::string(value) : std::string();
}

std::string formatValue(const MIntArray& values) {
    return joinElements(values);
}

std::string formatValue(const MDoubleArray& values) {
    return joinElements(values);
}

std::string formatValue(const MStringArray& values) {
    return joinElements(values);
}

std::string formatValue(const ResultValue& value) {
    return std::visit(
        [](const auto& alternative) -> std::string {
            // monostate has no formatValue overload, so it is handled here; every other
            // alternative is passed to its own overload.
            if constexpr (std::is_same_v<std::decay_t<decltype(alternative)>, std::monostate>)
                return std::string();
            else
                return formatValue(alternative);
        },
        value);
}

bool hasResult(const ResultValue& value) {
    return !std::holds_alternative<std::monostate>(value);
}

std::string resultLine(std::string_view formattedValue) {
    return framed("Result", formattedValue);
}

std::string warningLine(std::string_view text) {
    return framed("Warning", host_detail::singleLine(text));
}

std::string errorLine(std::string_view command, std::string_view text) {
    std::string message(command);
    message += ": ";
    message += text;
    return framed("Error", host_detail::singleLine(message));
}

std::string commandLine(std::string_view statementText) {
    return framed("Command", statementText);
}

} // namespace host_script
