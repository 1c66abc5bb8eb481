#pragma once

// Who may talk to the workspace. The server runs commands that can write files, so a request
// is served only when it carries the session's token and names the server's own address:
// its Host is 127.0.0.1:PORT and, when the browser sends an Origin (cross-site requests and
// module scripts do), that is http://127.0.0.1:PORT. This refuses other users of the
// machine (no token) and web pages of other sites, also those that rebind a name of theirs
// to 127.0.0.1 (their Host header names them).

#include <string>

namespace host_serve {

struct RequestFacts {
    bool hasHost = false;
    std::string host;
    bool hasOrigin = false;
    std::string origin;
    // The token of the query (?token=) or of the X-Vrdl2-Token header; the header wins.
    bool hasToken = false;
    std::string token;
};

// Empty when the request may be served, else why not (for the 403 answer).
std::string refusalOf(const RequestFacts& request, int port, const std::string& token);

// Compares in time independent of where the texts first differ.
bool sameToken(const std::string& a, const std::string& b);

// 32 bytes from the system's random source as 64 lowercase hex digits.
std::string newToken();

} // namespace host_serve
