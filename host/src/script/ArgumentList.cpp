/*
 * Converts a parsed Statement into the MArgList a command receives. argListOf walks the arguments
 * in order, adding flags as flags, words and strings as strings, numbers as numbers, and brace
 * lists through addList. The rvalue overload moves argument texts instead of copying them, then
 * clears the arguments.
 */
#include "ArgumentList.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace host_script {
namespace {

bool allOfKind(const Argument& list, ArgumentKind kind) {
    return std::all_of(list.elements.begin(), list.elements.end(),
                       [kind](const Argument& element) { return element.kind == kind; });
}

bool isNumber(const Argument& element) {
    return element.kind == ArgumentKind::Int || element.kind == ArgumentKind::Double;
}

// The int test comes first, so {1, 2} gives an MIntArray and {1, 2.5} an MDoubleArray that holds
// 1.0 from the element's doubleValue. Any string in the list, or an empty list, gives an
// MStringArray of the texts as written.
void addList(MArgList& args, const Argument& list) {
    if (!list.elements.empty() && allOfKind(list, ArgumentKind::Int)) {
        MIntArray values;
        for (const Argument& element : list.elements)
            values.append(element.intValue);
        args.addArg(values);
    } else if (!list.elements.empty() &&
               std::all_of(list.elements.begin(), list.elements.end(), isNumber)) {
        MDoubleArray values;
        for (const Argument& element : list.elements)
            values.append(element.doubleValue);
        args.addArg(values);
    } else {
        MStringArray values;
        for (const Argument& element : list.elements)
            values.append(MString(element.text));
        args.addArg(values);
    }
}

// Texts are moved out of a statement that is no longer needed: a string argument may be a
// whole pasted document.
template <typename StatementRef>
MArgList argListOf(StatementRef&& statement) {
    // Both overloads pass a named statement, so StatementRef is Statement& for the rvalue overload
    // and const Statement& for the other; only the first moves texts.
    constexpr bool takeTexts = !std::is_const_v<std::remove_reference_t<StatementRef>>;
    MArgList args;
    for (auto& argument : statement.arguments) {
        switch (argument.kind) {
        // Flag texts are short, so they are copied in both overloads.
        case ArgumentKind::Flag:
            args.addFlag(MString(argument.text));
            break;
        case ArgumentKind::String:
        case ArgumentKind::Word:
            if constexpr (takeTexts)
                args.addString(MString(std::move(argument.text)));
            else
                args.addString(MString(argument.text));
            break;
        case ArgumentKind::Int:
            args.addArg(argument.intValue);
            break;
        case ArgumentKind::Double:
            args.addArg(argument.doubleValue);
            break;
        case ArgumentKind::List:
            addList(args, argument);
            break;
        }
    }
    return args;
}

} // namespace

MArgList toArgList(const Statement& statement) {
    return argListOf(statement);
}

// Clearing drops the arguments whose texts were moved out, so none is left half-emptied.
MArgList toArgList(Statement&& statement) {
    MArgList args = argListOf(statement);
    statement.arguments.clear();
    return args;
}

} // namespace host_script
