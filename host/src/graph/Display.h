#pragma once

// Where the host's user messages (MGlobal::displayInfo / Warning / Error) go. By default
// each is written as one line to standard output; the shell and tests can put their own
// sink in place to capture or route them.

#include <functional>
#include <string>

namespace host_detail {

enum class DisplayKind { kInfo, kWarning, kError };

using DisplaySink = std::function<void(DisplayKind kind, const std::string& text)>;

// The line a message is shown as: "TEXT", "// Warning: TEXT //", "// Error: TEXT //".
std::string displayLine(DisplayKind kind, const std::string& text);
// Replaces the sink; an empty function restores the default. Returns the previous sink.
DisplaySink setDisplaySink(DisplaySink sink);
void display(DisplayKind kind, const std::string& text);

} // namespace host_detail
