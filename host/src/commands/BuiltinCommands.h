#pragma once

// The commands the host itself provides (file, createNode, undo, ...), beside those that
// plug-ins register. Each built-in command's source file adds itself with a
// BuiltinCommands::Installer object, so the table is complete once the library is loaded.

#include <maya/MFnPlugin.h>

#include <string>
#include <vector>

namespace host_commands {

struct BuiltinCommand {
    std::string name;
    MCreatorFunction creator = nullptr;
    MCreateSyntaxFunction syntaxCreator = nullptr;
};

class BuiltinCommands {
public:
    struct Installer {
        Installer(const char* name, MCreatorFunction creator,
                  MCreateSyntaxFunction syntaxCreator = nullptr);
    };

    // Null for a name that is not a built-in command.
    static const BuiltinCommand* find(const std::string& name);
    // Names in ascending order.
    static std::vector<std::string> names();
};

} // namespace host_commands
