#include "ServeMode.h"

#include "RequestGuard.h"
#include "ScriptCapture.h"
#include "SessionQueue.h"
#include "ShellSession.h"
#include "WorkspaceServer.h"

#include "plugins/PluginLoader.h"
#include "script/output.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace host_serve {

namespace {

std::string programDirectory() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return ".";
    std::string path(buffer, static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string scriptString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Prints the warnings and errors of a run (the address is to be the one line the server
// prints when all goes well).
void printRun(const ScriptRun& run) {
    for (const OutputLine& line : run.lines)
        if (line.kind == "warning" || line.kind == "error")
            std::cout << line.text << '\n';
    std::cout << std::flush;
}

// SIGINT and SIGTERM are taken by one thread with sigwait: the handlers then need nothing
// that is unsafe in a signal handler, and the session thread stops between two jobs.
sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

std::string defaultWebRoot() {
    return programDirectory() + "/../web";
}

int runServe(const host_shell::ShellOptions& options, std::ostream& errors) {
    // Before any thread exists, so that every thread inherits the blocked signals.
    const sigset_t signals = stopSignals();
    sigset_t previousMask;
    pthread_sigmask(SIG_BLOCK, &signals, &previousMask);
    // A page that goes away mid-answer must not end the session.
    std::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    if (options.loadPlugin && !host_shell::loadDefaultPlugin(errors))
        status = 1;
    if (status == 0 && !options.scene.empty()) {
        const ScriptRun opened =
            runScriptCaptured("file -open -force " + scriptString(options.scene) + ";");
        printRun(opened);
        if (!opened.ok)
            status = 1;
    }
    SessionQueue session;
    WorkspaceServer server(session, newToken(),
                           options.webRoot.empty() ? defaultWebRoot() : options.webRoot);
    std::string error;
    if (status == 0 && !server.bind(options.port, error)) {
        errors << "vrdl2host: " << error << '\n';
        status = 1;
    }
    if (status == 0) {
        server.start();
        std::cout << "// Serving: " << server.url() << " //" << std::endl;
        std::thread signalWaiter([&session, signals] {
            int received = 0;
            sigwait(&signals, &received);
            session.stop();
        });
        session.run();
        server.stop();
        signalWaiter.join();
    }
    std::cout << std::flush;
    host_plugins::unloadAll();
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    return status;
}

} // namespace host_serve
