#pragma once

// How the command engine hands a command object the syntax made by the command's syntax
// creator; commands themselves only read it (MPxCommand::syntax).

#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

namespace host_detail {

struct CommandAccess {
    static void setSyntax(MPxCommand& command, const MSyntax& syntax) {
        command.commandSyntax = syntax;
    }
};

} // namespace host_detail
