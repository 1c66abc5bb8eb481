/*
 * Runs one shell session. readScripts loads every source into memory first; runSession then loads
 * the default plug-in when asked, runs each script in order through the parser and statement
 * runner, and finally unloads all plug-ins. anyFailed gathers failures from the plug-in load and
 * from every script. goOn, fed by runScript's return, ends the loop once -e meets a failure.
 */
#include "ShellSession.h"

#include "readFile.h"

#include "commands/CommandEngine.h"
#include "commands/UndoQueue.h"
#include "graph/Display.h"
#include "plugins/PluginLoader.h"
#include "script/Parser.h"
#include "script/StatementRunner.h"
#include "script/output.h"

#include <iostream>
#include <iterator>
#include <sstream>
#include <sys/stat.h>

namespace host_shell {

namespace {

struct LoadedScript {
    std::string name; // for messages: the path, "-c" or "stdin"
    std::string text;
};

// With no sources, input is read to its end as one script named stdin. Otherwise sources load in
// command-line order: -c texts are copied and files are read with readFile. The first unreadable
// file returns false with a message, leaving scripts partly filled.
bool readScripts(const ShellOptions& options, std::istream& input, std::ostream& errors,
                 std::vector<LoadedScript>& scripts) {
    if (options.sources.empty()) {
        std::string text((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
        scripts.push_back({"stdin", std::move(text)});
        return true;
    }
    for (const ScriptSource& source : options.sources) {
        if (source.kind == ScriptSource::Kind::kText) {
            scripts.push_back({"-c", source.value});
            continue;
        }
        LoadedScript script{source.value, std::string()};
        if (!readFile(source.value, script.text)) {
            errors << "vrdl2host: cannot read script file " << source.value << '\n';
            return false;
        }
        scripts.push_back(std::move(script));
    }
    return true;
}

// Runs a script's statements; false when a failure is to end the session (-e).
bool runScript(const LoadedScript& script, const ShellOptions& options, bool& anyFailed) {
    const host_script::ParseResult parsed = host_script::parseScript(script.text);
    // A parse error runs none of the script's statements but counts as a failure; the session
    // moves on to the next script unless -e is set.
    if (!parsed.ok()) {
        host_detail::display(host_detail::DisplayKind::kError, script.name + " " + parsed.error);
        anyFailed = true;
        return !options.stopAtFirstFailure;
    }
    const auto dispatch = [&options](const host_script::Statement& statement,
                                     const MArgList& args) {
        if (options.echo)
            std::cout << host_script::commandLine(statement.text) << '\n' << std::flush;
        return host_commands::runStatement(statement, args, host_commands::RunOptions());
    };
    const host_script::RunSummary summary =
        host_script::runStatements(parsed.statements, dispatch, options.stopAtFirstFailure);
    // anyFailed is only ever set, never cleared, so a failure in any earlier script still yields
    // kSomeFailed.
    anyFailed = anyFailed || !summary.allSucceeded();
    // Any early stop that runStatements reports ends the whole session, not just this script.
    return !summary.stopped;
}

} // namespace

bool loadDefaultPlugin(std::ostream& errors) {
    const std::string path = host_plugins::resolvePluginPath("vrdl2");
    struct stat info;
    // A missing plug-in file earns only a warning and counts as success.
    if (stat(path.c_str(), &info) != 0) {
        errors << host_script::warningLine("plug-in not found, running without it: " + path)
               << '\n';
        return true;
    }
    std::string name;
    const MStatus status = host_plugins::loadPlugin(path, name);
    // A failed load is reported through the host's display as an error, and the status converts to
    // the returned bool.
    if (!status)
        host_detail::display(host_detail::DisplayKind::kError,
                             std::string("loadPlugin: ") + status.errorString().asChar());
    return static_cast<bool>(status);
}

int runSession(const ShellOptions& options, std::istream& input, std::ostream& errors) {
    std::vector<LoadedScript> scripts;
    // Reading happens before the plug-in loads, so an unreadable script leaves nothing loaded or
    // run.
    if (!readScripts(options, input, errors, scripts))
        return kBadUsage;
    bool anyFailed = false;
    bool goOn = true;
    // A failed plug-in load counts as a failure; with -e it also prevents every script from
    // running.
    if (options.loadPlugin && !loadDefaultPlugin(errors)) {
        anyFailed = true;
        goOn = !options.stopAtFirstFailure;
    }
    for (std::size_t i = 0; goOn && i < scripts.size(); ++i)
        goOn = runScript(scripts[i], options, anyFailed);
    // std::cout is flushed so all script output is written before the plug-ins are unloaded.
    std::cout << std::flush;
    // Plug-in code must not run after the session: its commands in the undo queue and its
    // nodes go before it is unloaded.
    host_plugins::unloadAll();
    return anyFailed ? kSomeFailed : kAllSucceeded;
}

} // namespace host_shell
