#pragma once

// The flags and arguments a command accepts. Commands return one from their syntax creator;
// the command engine reads it to parse invocations.
class MSyntax {
public:
    MSyntax() = default;
};
