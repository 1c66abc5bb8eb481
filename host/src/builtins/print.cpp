// print TEXT: writes the text to standard output as it is.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"

#include <maya/MPxCommand.h>

#include <iostream>

namespace host_builtins {

namespace {

class PrintCommand : public MPxCommand {
public:
    // Takes exactly one raw argument and writes it without adding a newline. The flush makes the
    // text show at once, in order with other output.
    MStatus doIt(const MArgList& args) override {
        if (args.length() != 1)
            return invalid("print takes one argument");
        MStatus status;
        const MString text = args.asString(0, &status);
        if (!status)
            return status;
        std::cout << text.asChar() << std::flush;
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("print",
                                                    []() -> void* { return new PrintCommand; });

} // namespace

} // namespace host_builtins
