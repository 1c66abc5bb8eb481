/*
 * Runs script text with the host's display and std::cout diverted into a ScriptRun, then renders
 * that run as JSON. runScriptCaptured opens a Capture, which swaps in a display sink and a string
 * buffer for std::cout. Each displayed message first takes any pending printed text, so output
 * lines and messages keep their order. Leaving the scope restores both and takes the last printed
 * text.
 */
#include "ScriptCapture.h"

#include "JsonText.h"
#include "commands/CommandEngine.h"
#include "graph/Display.h"
#include "script/Parser.h"
#include "script/StatementRunner.h"

#include <iostream>
#include <sstream>

namespace host_serve {

namespace {

// What print wrote since the last line taken, as "output" lines.
void takePrinted(std::stringstream& printed, std::vector<OutputLine>& lines) {
    std::string text = printed.str();
    if (text.empty())
        return;
    // The buffer is emptied so each piece of text is taken once. A trailing newline gives no empty
    // last line: "a\nb\n" gives "a" and "b", while "a\n\nb" keeps an empty middle line.
    printed.str(std::string());
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        lines.push_back({"output", text.substr(start, stop - start)});
        start = stop + 1;
    }
}

const char* kindName(host_detail::DisplayKind kind) {
    switch (kind) {
    case host_detail::DisplayKind::kWarning:
        return "warning";
    case host_detail::DisplayKind::kError:
        return "error";
    case host_detail::DisplayKind::kInfo:
        break;
    }
    return "info";
}

// Puts the capture in place for one run and takes it away again, also on exceptions.
class Capture {
public:
    explicit Capture(ScriptRun& run) : run(run) {
        // The sink captures this, so the Capture must outlive every display call made during the
        // run; the destructor puts the previous sink back.
        previousSink = host_detail::setDisplaySink(
            [this](host_detail::DisplayKind kind, const std::string& text) {
                takePrinted(printed, this->run.lines);
                this->run.lines.push_back({kindName(kind), host_detail::displayLine(kind, text)});
            });
        previousBuffer = std::cout.rdbuf(printed.rdbuf());
    }
    ~Capture() {
        std::cout.rdbuf(previousBuffer);
        host_detail::setDisplaySink(previousSink);
        takePrinted(printed, run.lines);
    }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

private:
    ScriptRun& run;
    std::stringstream printed;
    host_detail::DisplaySink previousSink;
    std::streambuf* previousBuffer = nullptr;
};

} // namespace

ScriptRun runScriptCaptured(const std::string& text) {
    ScriptRun run;
    {
        Capture capture(run);
        const host_script::ParseResult parsed = host_script::parseScript(text);
        if (!parsed.ok()) {
            host_detail::display(host_detail::DisplayKind::kError, "script " + parsed.error);
            run.ok = false;
        } else {
            const auto dispatch = [](const host_script::Statement& statement,
                                     const MArgList& args) {
                return host_commands::runStatement(statement, args, host_commands::RunOptions());
            };
            const host_script::RunSummary summary =
                host_script::runStatements(parsed.statements, dispatch, false);
            run.ok = summary.allSucceeded();
        }
    }
    return run;
}

std::string scriptRunJson(const ScriptRun& run) {
    std::string out = std::string("{\"ok\": ") + (run.ok ? "true" : "false") + ", \"lines\": [";
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        // kind is written as it is, since it is always one of kindName's fixed names or "output";
        // text goes through jsonQuoted.
        out += (i > 0 ? ", " : "") + std::string("{\"kind\": \"") + run.lines[i].kind +
               "\", \"text\": " + host_detail::jsonQuoted(run.lines[i].text) + "}";
    }
    return out + "]}";
}

} // namespace host_serve
