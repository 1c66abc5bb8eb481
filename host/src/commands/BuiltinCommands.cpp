/*
 * Keeps the name-to-command table that Installer objects fill during static initialisation and
 * that find and names read. It is a std::map keyed by name, so names come out sorted, and a later
 * installer for the same name replaces the earlier one.
 */
#include "BuiltinCommands.h"

#include <map>

namespace host_commands {

namespace {

// Function-local so that installers in other translation units may run first.
std::map<std::string, BuiltinCommand>& table() {
    static std::map<std::string, BuiltinCommand> commands;
    return commands;
}

} // namespace

BuiltinCommands::Installer::Installer(const char* name, MCreatorFunction creator,
                                      MCreateSyntaxFunction syntaxCreator) {
    table()[name] = BuiltinCommand{name, creator, syntaxCreator};
}

const BuiltinCommand* BuiltinCommands::find(const std::string& name) {
    const auto found = table().find(name);
    return found != table().end() ? &found->second : nullptr;
}

std::vector<std::string> BuiltinCommands::names() {
    std::vector<std::string> result;
    for (const auto& entry : table())
        result.push_back(entry.first);
    return result;
}

} // namespace host_commands
