/*
 * Implements the result side of MPxCommand over one shared current result. That result is a
 * variant that is empty or holds a bool, int, double, string, or an array of ints, doubles or
 * strings. Setters replace the result outright. Appenders widen it to an int, double or string
 * array, so earlier values keep their order ahead of the new one. The current-result getters read
 * it back, converting between related kinds where they can.
 */
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>

#include "commands/CommandResult.h"

#include <climits>
#include <type_traits>
#include <variant>

namespace {

using host_script::ResultValue;

ResultValue& result() {
    return host_detail::currentCommandResult();
}

// Strips references and const so the visited type can be compared with the variant's alternatives
// by is_same.
template <typename T>
using Plain = std::decay_t<T>;

// The elements of the current result as texts, in order, for widening to a string array.
MStringArray resultTexts() {
    MStringArray texts;
    std::visit(
        [&texts](const auto& value) {
            using T = Plain<decltype(value)>;
            // An empty result adds nothing. Number arrays are formatted element by element, a
            // string array is taken whole, and any other single value becomes one text.
            if constexpr (std::is_same_v<T, std::monostate>) {
            } else if constexpr (std::is_same_v<T, MIntArray> || std::is_same_v<T, MDoubleArray>) {
                for (const auto element : value)
                    texts.append(MString(host_script::formatValue(element)));
            } else if constexpr (std::is_same_v<T, MStringArray>) {
                texts = value;
            } else {
                texts.append(MString(host_script::formatValue(value)));
            }
        },
        result());
    return texts;
}

// The elements of a numeric current result as doubles, for widening ints to doubles.
MDoubleArray resultNumbers() {
    MDoubleArray numbers;
    std::visit(
        [&numbers](const auto& value) {
            using T = Plain<decltype(value)>;
            // Strings and an empty result add nothing, so appending to an empty result starts a
            // fresh array.
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> ||
                          std::is_same_v<T, double>) {
                numbers.append(static_cast<double>(value));
            } else if constexpr (std::is_same_v<T, MIntArray> || std::is_same_v<T, MDoubleArray>) {
                for (const auto element : value)
                    numbers.append(static_cast<double>(element));
            }
        },
        result());
    return numbers;
}

bool resultIsText() {
    return std::holds_alternative<MString>(result()) ||
           std::holds_alternative<MStringArray>(result());
}

bool resultHoldsDoubles() {
    return std::holds_alternative<double>(result()) ||
           std::holds_alternative<MDoubleArray>(result());
}

// Appending always rebuilds the whole array from the current result; for example, a current int
// becomes its formatted text followed by the new text.
void appendText(const MString& text) {
    MStringArray texts = resultTexts();
    texts.append(text);
    result() = std::move(texts);
}

// An int, bool or int array is widened to doubles before the new number is added; for example,
// ints 1 and 2 plus 2.5 give doubles 1, 2 and 2.5.
void appendNumber(double number) {
    MDoubleArray numbers = resultNumbers();
    numbers.append(number);
    result() = std::move(numbers);
}

MStatus notOfKind(const char* kind) {
    return MStatus(MS::kFailure, MString(std::string("the current result is not ") + kind));
}

void setStatus(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

} // namespace

void MPxCommand::clearResult() {
    host_detail::clearCurrentCommandResult();
}

void MPxCommand::setResult(bool value) {
    result() = value;
}

void MPxCommand::setResult(int value) {
    result() = value;
}

// Values above INT_MAX do not fit an int, so they are kept as a double; for example, 3000000000 is
// stored as 3e9.
void MPxCommand::setResult(unsigned int value) {
    if (value <= static_cast<unsigned int>(INT_MAX))
        result() = static_cast<int>(value);
    else
        result() = static_cast<double>(value);
}

void MPxCommand::setResult(double value) {
    result() = value;
}

// A null pointer is stored as an empty string.
void MPxCommand::setResult(const char* value) {
    result() = MString(value != nullptr ? value : "");
}

void MPxCommand::setResult(const MString& value) {
    result() = value;
}

void MPxCommand::setResult(const MIntArray& value) {
    result() = value;
}

void MPxCommand::setResult(const MDoubleArray& value) {
    result() = value;
}

void MPxCommand::setResult(const MStringArray& value) {
    result() = value;
}

// A bool is appended as the int 1 or 0.
void MPxCommand::appendToResult(bool value) {
    appendToResult(value ? 1 : 0);
}

// An int joins a text result as text and a double result as a double. Otherwise the result becomes
// an int array, holding any earlier int, bool or ints first.
void MPxCommand::appendToResult(int value) {
    if (resultIsText()) {
        appendText(MString(host_script::formatValue(value)));
    } else if (resultHoldsDoubles()) {
        appendNumber(static_cast<double>(value));
    } else {
        MIntArray ints;
        if (const MIntArray* existing = std::get_if<MIntArray>(&result()))
            ints = *existing;
        else if (const int* scalar = std::get_if<int>(&result()))
            ints.append(*scalar);
        else if (const bool* flag = std::get_if<bool>(&result()))
            ints.append(*flag ? 1 : 0);
        ints.append(value);
        result() = std::move(ints);
    }
}

// A double turns any result that is not text, ints included, into a double array.
void MPxCommand::appendToResult(double value) {
    if (resultIsText())
        appendText(MString(host_script::formatValue(value)));
    else
        appendNumber(value);
}

// Strings always turn the result into a string array, formatting any numbers already there.
void MPxCommand::appendToResult(const char* value) {
    appendText(MString(value != nullptr ? value : ""));
}

void MPxCommand::appendToResult(const MString& value) {
    appendText(value);
}

// Bools and ints both report kLong.
MPxCommand::MResultType MPxCommand::currentResultType() {
    const ResultValue& value = result();
    if (std::holds_alternative<std::monostate>(value))
        return kNoArg;
    if (resultIsText())
        return kString;
    if (resultHoldsDoubles())
        return kDouble;
    return kLong;
}

bool MPxCommand::isCurrentResultArray() {
    const ResultValue& value = result();
    return std::holds_alternative<MIntArray>(value) ||
           std::holds_alternative<MDoubleArray>(value) ||
           std::holds_alternative<MStringArray>(value);
}

// Only int and bool results read as integers; a double is refused rather than truncated.
int MPxCommand::currentIntResult(MStatus* status) {
    setStatus(status, MS::kSuccess);
    if (const int* value = std::get_if<int>(&result()))
        return *value;
    if (const bool* value = std::get_if<bool>(&result()))
        return *value ? 1 : 0;
    setStatus(status, notOfKind("an integer"));
    return 0;
}

// Ints and bools widen to double here.
double MPxCommand::currentDoubleResult(MStatus* status) {
    setStatus(status, MS::kSuccess);
    if (const double* value = std::get_if<double>(&result()))
        return *value;
    if (const int* value = std::get_if<int>(&result()))
        return *value;
    if (const bool* value = std::get_if<bool>(&result()))
        return *value ? 1.0 : 0.0;
    setStatus(status, notOfKind("a number"));
    return 0.0;
}

// Any single value, bool and number included, is formatted as text; arrays and an empty result are
// refused.
MString MPxCommand::currentStringResult(MStatus* status) {
    setStatus(status, MS::kSuccess);
    if (isCurrentResultArray() || currentResultType() == kNoArg) {
        setStatus(status, notOfKind("a single value"));
        return MString();
    }
    return MString(host_script::formatValue(result()));
}

// An int array is copied whole, and a single int or bool becomes one element; doubles and text are
// refused.
MStatus MPxCommand::getCurrentResult(MIntArray& values) {
    values.clear();
    if (const MIntArray* array = std::get_if<MIntArray>(&result())) {
        values = *array;
        return MS::kSuccess;
    }
    if (currentResultType() != kLong)
        return notOfKind("integers");
    values.append(currentIntResult());
    return MS::kSuccess;
}

// Any numeric result, single or array, int or double, is widened to doubles.
MStatus MPxCommand::getCurrentResult(MDoubleArray& values) {
    values.clear();
    const MResultType type = currentResultType();
    if (type != kLong && type != kDouble)
        return notOfKind("numbers");
    values = resultNumbers();
    return MS::kSuccess;
}

// Every result that has been set converts to text, with numbers formatted element by element.
MStatus MPxCommand::getCurrentResult(MStringArray& values) {
    values.clear();
    if (currentResultType() == kNoArg)
        return notOfKind("set");
    values = resultTexts();
    return MS::kSuccess;
}

void MPxCommand::displayInfo(const MString& text) {
    MGlobal::displayInfo(text);
}

void MPxCommand::displayWarning(const MString& text) {
    MGlobal::displayWarning(text);
}

void MPxCommand::displayError(const MString& text) {
    MGlobal::displayError(text);
}
