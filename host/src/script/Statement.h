#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host_script {

enum class ArgumentKind { Flag, String, Word, Int, Double, List };

struct Argument {
    ArgumentKind kind = ArgumentKind::Word;
    // Strings decoded; flags (with their dash), words and numbers as written.
    std::string text;
    // The source form: as written, but a brace list as its elements as written joined by
    // ", " inside braces, so that a statement prints on one line whatever its layout.
    std::string written;
    int intValue = 0;
    double doubleValue = 0.0; // set for Int too
    // Of a List: its elements, strings and numbers only (lists do not nest).
    std::vector<Argument> elements;

    // A word true/false/on/off/yes/no reads as a boolean; the word itself is kept, as a
    // command may also take it as a name.
    std::optional<bool> boolValue() const;
};

struct Statement {
    std::string command;
    std::vector<Argument> arguments;
    // The line of the command name.
    std::size_t line = 1;
    // The command name and the arguments' written forms joined by single spaces, without
    // the ending ';': the statement on one line.
    std::string text;
};

} // namespace host_script
