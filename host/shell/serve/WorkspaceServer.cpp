#include "WorkspaceServer.h"

#include "RequestGuard.h"
#include "ScriptCapture.h"
#include "ViewSync.h"

#include "JsonText.h"
#include "readFile.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace host_serve {

namespace {

constexpr const char* kTokenHeader = "X-Vrdl2-Token";

RequestFacts factsOf(const httplib::Request& request) {
    RequestFacts facts;
    // A repeated Host or Origin is not what a browser sends; it matches nothing.
    facts.hasHost = request.get_header_value_count("Host") == 1;
    if (facts.hasHost)
        facts.host = request.get_header_value("Host");
    const std::size_t origins = request.get_header_value_count("Origin");
    facts.hasOrigin = origins > 0;
    if (origins == 1)
        facts.origin = request.get_header_value("Origin");
    if (request.has_header(kTokenHeader)) {
        facts.hasToken = true;
        facts.token = request.get_header_value(kTokenHeader);
    } else if (request.has_param("token")) {
        facts.hasToken = true;
        facts.token = request.get_param_value("token");
    }
    return facts;
}

void answerError(httplib::Response& response, int status, const std::string& message) {
    response.status = status;
    response.set_content("{\"error\": " + host_detail::jsonQuoted(message) + "}",
                         "application/json");
}

const char* contentTypeOf(const std::string& name) {
    const auto endsWith = [&name](const char* suffix) {
        const std::string s(suffix);
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".html"))
        return "text/html; charset=utf-8";
    if (endsWith(".js"))
        return "text/javascript; charset=utf-8";
    if (endsWith(".css"))
        return "text/css; charset=utf-8";
    if (endsWith(".svg"))
        return "image/svg+xml";
    if (endsWith(".png"))
        return "image/png";
    if (endsWith(".json"))
        return "application/json";
    return "application/octet-stream";
}

// Names the bundler writes: letters, digits, '.', '-', '_', no leading dot (so no "..").
bool isAssetName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.size() > 200)
        return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// The page loads its scripts and styles from ./assets/; those requests must carry the token
// too, so every such link gets it as its query.
std::string withTokenLinks(const std::string& html, const std::string& token) {
    std::string out;
    const std::string marker = "=\"./assets/";
    std::size_t at = 0;
    while (true) {
        const std::size_t found = html.find(marker, at);
        if (found == std::string::npos)
            break;
        const std::size_t close = html.find('"', found + marker.size());
        if (close == std::string::npos)
            break;
        out.append(html, at, close - at);
        out += "?token=" + token;
        at = close;
    }
    out.append(html, at, std::string::npos);
    return out;
}

// Runs job on the session thread for its answer; false, with the 503 answered, once the
// session has stopped taking jobs.
bool answerFromSession(SessionQueue& session, const std::function<std::string()>& job,
                       std::string& answer, httplib::Response& response) {
    if (session.call<std::string>(job, answer))
        return true;
    answerError(response, 503, "the session is shutting down");
    return false;
}

bool parseSerial(const std::string& text, unsigned long& serial) {
    if (text.empty() || text.size() > 18)
        return false;
    serial = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        serial = serial * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

} // namespace

WorkspaceServer::WorkspaceServer(SessionQueue& session, std::string token, std::string webRoot)
    : session(session), sessionToken(std::move(token)), webRoot(std::move(webRoot)),
      http(std::make_unique<httplib::Server>()), sync(std::make_unique<ViewSync>()) {
    installRoutes();
}

WorkspaceServer::~WorkspaceServer() {
    stop();
}

bool WorkspaceServer::bind(int port, std::string& error) {
    if (port < 0 || port > 65535) {
        error = "port " + std::to_string(port) + " is out of range (0..65535)";
        return false;
    }
    if (port == 0) {
        boundPort = http->bind_to_any_port("127.0.0.1");
        if (boundPort <= 0) {
            error = "cannot listen on a free port of 127.0.0.1";
            return false;
        }
        return true;
    }
    if (!http->bind_to_port("127.0.0.1", port)) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port);
        return false;
    }
    boundPort = port;
    return true;
}

std::string WorkspaceServer::url() const {
    return "http://127.0.0.1:" + std::to_string(boundPort) + "/?token=" + sessionToken;
}

void WorkspaceServer::start() {
    listenerEnded = false;
    listener = std::thread([this] {
        http->listen_after_bind();
        listenerEnded = true;
    });
    // stop() only reaches a server that runs: a stop() right after start() would otherwise
    // leave the listener accepting for ever.
    for (int i = 0; i < 5000 && !http->is_running() && !listenerEnded; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void WorkspaceServer::stop() {
    if (!listener.joinable())
        return;
    http->stop();
    listener.join();
}

void WorkspaceServer::installRoutes() {
    http->set_payload_max_length(kMaxRequestBody);
    // Address reuse lets a restarted server take its port while old connections linger, but
    // no port sharing: a second server on a taken port must fail, not split the requests.
    // The page's address holds the token: it must not leave in a Referer, and no other site
    // may frame the page.
    http->set_default_headers({{"Referrer-Policy", "no-referrer"},
                               {"X-Content-Type-Options", "nosniff"},
                               {"X-Frame-Options", "DENY"}});
    // Small answers (one drag's changes) go out at once, not after the peer's delayed ack.
    http->set_tcp_nodelay(true);
    http->set_socket_options([](socket_t socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    http->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
            const std::string refusal = refusalOf(factsOf(request), boundPort, sessionToken);
            if (refusal.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            answerError(response, 403, refusal);
            return httplib::Server::HandlerResponse::Handled;
        });

    const auto page = [this](const httplib::Request&, httplib::Response& response) {
        std::string html;
        if (!host_shell::readFile(webRoot + "/index.html", html)) {
            answerError(response, 404, "the page is not built (no index.html in " + webRoot + ")");
            return;
        }
        response.set_header("Cache-Control", "no-store");
        response.set_content(withTokenLinks(html, sessionToken), "text/html; charset=utf-8");
    };
    http->Get("/", page);
    http->Get("/index.html", page);

    http->Get(
        R"(/assets/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string name = request.matches[1];
            std::string bytes;
            if (!isAssetName(name) || !host_shell::readFile(webRoot + "/assets/" + name, bytes)) {
                answerError(response, 404, "no such file: /assets/" + name);
                return;
            }
            response.set_content(bytes, contentTypeOf(name));
        });

    http->Post("/api/run", [this](const httplib::Request& request, httplib::Response& response) {
        std::string answer;
        // call() waits for the job, so the job reads the body (up to kMaxRequestBody) in place.
        const std::string& script = request.body;
        if (!answerFromSession(
                session, [&script] { return scriptRunJson(runScriptCaptured(script)); }, answer,
                response))
            return;
        response.set_content(answer, "application/json");
    });

    http->Post("/api/update", [this](const httplib::Request& request, httplib::Response& response) {
        unsigned long base = 0;
        if (request.has_param("base") && !parseSerial(request.get_param_value("base"), base)) {
            answerError(response, 400, "base must be a serial number (digits)");
            return;
        }
        std::string answer;
        const std::string& script = request.body;
        ViewSync& viewSync = *sync;
        const auto job = [&script, &viewSync, base] {
            std::string runJson;
            if (!script.empty())
                runJson = scriptRunJson(runScriptCaptured(script));
            return viewSync.update(base, takeViewSnapshot(), runJson);
        };
        if (!answerFromSession(session, job, answer, response))
            return;
        response.set_header("Cache-Control", "no-store");
        response.set_content(answer, "application/octet-stream");
    });

    http->Get("/api/redraw", [this](const httplib::Request&, httplib::Response& response) {
        std::string answer;
        if (!answerFromSession(session, fullViewJson, answer, response))
            return;
        response.set_content(answer, "application/json");
    });

    // Anything else is answered plainly rather than with an empty 404.
    const auto unknown = [](const httplib::Request& request, httplib::Response& response) {
        answerError(response, 404, "no such endpoint: " + request.method + " " + request.path);
    };
    http->Get(".*", unknown);
    http->Post(".*", unknown);
    http->Put(".*", unknown);
    http->Delete(".*", unknown);
}

} // namespace host_serve
