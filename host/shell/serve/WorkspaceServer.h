#pragma once

// The HTTP side of `vrdl2host -serve`: listens on 127.0.0.1 only, checks every request
// (RequestGuard), serves the page's files and the workspace's API, and hands everything that
// touches the session to the session thread (SessionQueue). Endpoints (host/README.md):
//   GET  /               the page (index.html; its asset links get the token)
//   GET  /assets/NAME    the page's bundled files
//   POST /api/run        body: script text; answer: {"ok", "lines"} (ScriptCapture)
//   POST /api/update?base=SERIAL  body: script text (may be empty), run first; answer: the
//                        binary update of the view since SERIAL (ViewSync), with the run's
//                        output in its JSON
//   GET  /api/redraw     the view as JSON (ViewSync's fullViewJson)

#include "SessionQueue.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace host_serve {

class ViewSync;

class WorkspaceServer {
public:
    // webRoot: the folder of the built page (index.html, assets/).
    WorkspaceServer(SessionQueue& session, std::string token, std::string webRoot);
    ~WorkspaceServer();
    WorkspaceServer(const WorkspaceServer&) = delete;
    WorkspaceServer& operator=(const WorkspaceServer&) = delete;

    // Binds 127.0.0.1:port (0: a free port); false with a message when it cannot.
    bool bind(int port, std::string& error);
    int port() const { return boundPort; }
    const std::string& token() const { return sessionToken; }
    // http://127.0.0.1:PORT/?token=TOKEN
    std::string url() const;

    // Serves on a thread of its own until stop().
    void start();
    // Stops listening and waits for the handlers that are running. The session must keep
    // running jobs until this returns, or stop first (handlers then answer 503).
    void stop();

private:
    void installRoutes();

    SessionQueue& session;
    std::string sessionToken;
    std::string webRoot;
    std::unique_ptr<httplib::Server> http;
    std::unique_ptr<ViewSync> sync; // used on the session thread only
    std::thread listener;
    std::atomic<bool> listenerEnded{false};
    int boundPort = 0;
};

// The largest script or request body accepted.
constexpr std::size_t kMaxRequestBody = 16U << 20;

} // namespace host_serve
