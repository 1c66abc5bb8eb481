#include "ArgumentList.h"

#include <algorithm>

namespace host_script {
namespace {

bool allOfKind(const Argument& list, ArgumentKind kind) {
    return std::all_of(list.elements.begin(), list.elements.end(),
                       [kind](const Argument& element) { return element.kind == kind; });
}

bool isNumber(const Argument& element) {
    return element.kind == ArgumentKind::Int || element.kind == ArgumentKind::Double;
}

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

} // namespace

MArgList toArgList(const Statement& statement) {
    MArgList args;
    for (const Argument& argument : statement.arguments) {
        switch (argument.kind) {
        case ArgumentKind::Flag:
            args.addFlag(MString(argument.text));
            break;
        case ArgumentKind::String:
        case ArgumentKind::Word:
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

} // namespace host_script
