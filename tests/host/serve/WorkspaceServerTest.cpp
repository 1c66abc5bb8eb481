#include "WorkspaceServer.h"
#include "UpdateReader.h"
#include "ViewSync.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using host_serve::SessionQueue;
using host_serve::WorkspaceServer;

// The one token every server here is built with. The wrong-token case keeps its length of 64
// characters, so only the value differs.
const std::string kToken = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

// One folder per test process: CTest runs the tests of this fixture in parallel, and a page
// rewritten by another test's set-up while this one reads it was served half written.
std::string makeWebRoot() {
    // Folder names carry the process id, so tests running in parallel each get their own page
    // files.
    const std::string root =
        testing::TempDir() + "vrdl2ServeTestPage" + std::to_string(static_cast<long>(getpid()));
    // mkdir fails harmlessly when the folder already exists, and both files are then rewritten in
    // place.
    mkdir(root.c_str(), 0700);
    mkdir((root + "/assets").c_str(), 0700);
    std::ofstream(root + "/index.html")
        << "<html><script type=\"module\" src=\"./assets/app.js\"></script></html>";
    std::ofstream(root + "/assets/app.js") << "console.log('page');";
    return root;
}

// A server on a free port of 127.0.0.1 with a session thread of its own; the requests of a
// test go to it only. Requests time out after a few seconds, so no test waits for ever.
class WorkspaceServerTest : public testing::Test {
protected:
    // Binding port 0 lets the system pick a free port, which port() reports afterwards. The
    // session thread starts last and serves the server's jobs until queue.stop.
    void SetUp() override {
        webRoot = makeWebRoot();
        server = std::make_unique<WorkspaceServer>(queue, kToken, webRoot);
        std::string error;
        ASSERT_TRUE(server->bind(0, error)) << error;
        server->start();
        session = std::thread([this] { queue.run(); });
    }
    // The server stops first so no new request can queue a job; then the queue stops and its
    // thread is joined. remove_all reports errors into ignored instead of throwing.
    void TearDown() override {
        server->stop();
        queue.stop();
        session.join();
        std::error_code ignored;
        std::filesystem::remove_all(webRoot, ignored);
    }

    // Each call builds a new client. Connecting may take up to 5 seconds and reading up to 10.
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", server->port());
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }
    // Adds the token as a query parameter, using & when the path already has a query.
    std::string withToken(const std::string& path) const {
        return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + kToken;
    }
    std::string own() const { return "127.0.0.1:" + std::to_string(server->port()); }

    SessionQueue queue;
    std::unique_ptr<WorkspaceServer> server;
    std::string webRoot;
    std::thread session;
};

TEST_F(WorkspaceServerTest, EveryRequestNeedsTheTokenAndTheServersOwnAddress) {
    struct Case {
        const char* what;
        std::string path;
        httplib::Headers headers;
        int status;
    };
    const std::string port = std::to_string(server->port());
    const Case cases[] = {
        {"page with token", withToken("/"), {}, 200},
        {"page without token", "/", {}, 403},
        {"page with a wrong token", "/?token=" + std::string(64, '0'), {}, 403},
        {"asset without token", "/assets/app.js", {}, 403},
        {"asset with token", withToken("/assets/app.js"), {}, 200},
        {"token in the header", "/api/redraw", {{"X-Vrdl2-Token", kToken}}, 200},
        {"wrong token in the header", withToken("/api/redraw"), {{"X-Vrdl2-Token", "x"}}, 403},
        {"own origin", withToken("/api/redraw"), {{"Origin", "http://127.0.0.1:" + port}}, 200},
        {"foreign origin", withToken("/api/redraw"), {{"Origin", "http://evil.example"}}, 403},
        {"opaque origin", withToken("/api/redraw"), {{"Origin", "null"}}, 403},
        {"foreign host", withToken("/api/redraw"), {{"Host", "evil.example:" + port}}, 403},
        {"localhost", withToken("/api/redraw"), {{"Host", "localhost:" + port}}, 403},
        {"unknown endpoint", withToken("/api/nothing"), {}, 404},
        {"missing asset", withToken("/assets/none.js"), {}, 404},
        {"asset outside the folder", withToken("/assets/..%2Findex.html"), {}, 404},
    };
    for (const Case& c : cases) {
        httplib::Client http = client();
        const httplib::Result result = http.Get(c.path.c_str(), c.headers);
        // A request that got no answer at all ends the test here, before result is used.
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what << ": " << result->body;
        if (c.status == 403) {
            EXPECT_NE(result->body.find("\"error\""), std::string::npos) << c.what;
        }
    }
}

// The refused POST must have run nothing: a later objExists for the node it would have made
// answers 0.
TEST_F(WorkspaceServerTest, APostFromAnotherOriginRunsNothing) {
    httplib::Client http = client();
    const httplib::Result refused =
        http.Post(withToken("/api/run").c_str(), {{"Origin", "http://evil.example"}},
                  "createNode transform -n fromElsewhere;", "text/plain");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    const httplib::Result check =
        http.Post(withToken("/api/run").c_str(), "objExists fromElsewhere;", "text/plain");
    ASSERT_TRUE(check);
    EXPECT_NE(check->body.find("// Result: 0 //"), std::string::npos) << check->body;
}

// The server rewrites the asset link in the page so the token travels with it; the page on disk
// has no token.
TEST_F(WorkspaceServerTest, ThePageLinksItsAssetsWithTheToken) {
    httplib::Client http = client();
    const httplib::Result page = http.Get(withToken("/").c_str());
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("src=\"./assets/app.js?token=" + kToken + "\""), std::string::npos)
        << page->body;
    // The token in the page's address must not travel on in a Referer.
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
    // The page refuses to be shown inside a frame.
    EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
}

// Each command's output comes back as a line in order, with kind output, info or error. The
// failing command in the middle does not stop the commands after it, so "two" still prints, but ok
// becomes false. An unterminated string also yields ok false and an error line. The last POST
// deletes the node the script made.
TEST_F(WorkspaceServerTest, ScriptsAnswerTheirLinesInOrder) {
    httplib::Client http = client();
    const httplib::Result result = http.Post(
        withToken("/api/run").c_str(),
        "print \"one\\n\"; createNode transform -n runTest; noSuchCommand; print \"two\";",
        "text/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body,
              "{\"ok\": false, \"lines\": [{\"kind\": \"output\", \"text\": \"one\"}, "
              "{\"kind\": \"info\", \"text\": \"// Result: runTest //\"}, "
              "{\"kind\": \"error\", \"text\": \"// Error: noSuchCommand: Cannot find procedure "
              "\\\"noSuchCommand\\\". //\"}, {\"kind\": \"output\", \"text\": \"two\"}]}");
    const httplib::Result broken =
        http.Post(withToken("/api/run").c_str(), "print \"open", "text/plain");
    ASSERT_TRUE(broken);
    EXPECT_NE(broken->body.find("\"ok\": false"), std::string::npos) << broken->body;
    EXPECT_NE(broken->body.find("\"kind\": \"error\""), std::string::npos) << broken->body;
    http.Post(withToken("/api/run").c_str(), "delete runTest;", "text/plain");
}

// Eight threads, each with its own client, make 10 calls apiece. Each prints a word unique to its
// caller and call and expects exactly that word back, so any answer crossed between requests shows
// as wrong.
TEST_F(WorkspaceServerTest, ConcurrentRequestsEachGetTheirOwnAnswer) {
    const int kCallers = 8;
    const int kCallsEach = 10;
    std::vector<int> wrong(kCallers, 0);
    std::vector<std::thread> callers;
    for (int c = 0; c < kCallers; ++c) {
        callers.emplace_back([&, c] {
            httplib::Client http = client();
            for (int k = 0; k < kCallsEach; ++k) {
                const std::string word = "caller" + std::to_string(c) + "call" + std::to_string(k);
                const httplib::Result result = http.Post(withToken("/api/run").c_str(),
                                                         "print \"" + word + "\";", "text/plain");
                const std::string expected =
                    "{\"ok\": true, \"lines\": [{\"kind\": \"output\", \"text\": \"" + word +
                    "\"}]}";
                if (!result || result->status != 200 || result->body != expected)
                    ++wrong[c];
            }
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    for (int c = 0; c < kCallers; ++c)
        EXPECT_EQ(wrong[c], 0) << "caller " << c;
}

// /api/update first runs its body as a script and then answers a binary update whose JSON carries
// the script's result and each shape's path.
TEST_F(WorkspaceServerTest, UpdatesRunTheirScriptThenSendTheView) {
    httplib::Client http = client();
    const httplib::Result first = http.Post(withToken("/api/update?base=0").c_str(),
                                            "polyPlane -sx 1 -sy 1 -n updateTest;", "text/plain");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    ASSERT_GE(first->body.size(), 12u);
    EXPECT_EQ(first->body.substr(0, 4), "VRDL");
    EXPECT_NE(first->body.find("// Result: updateTest //"), std::string::npos);
    EXPECT_NE(first->body.find("\"path\": \"|updateTest|updateTestShape\""), std::string::npos);
    // Nothing changed: nothing but the JSON. A moved transform: its matrix, not its points.
    const Update load = read(first->body);
    // The text "\"serial\": " is 10 characters long, so stoul starts at the number itself.
    const std::size_t serial = std::stoul(load.json.substr(load.json.find("\"serial\": ") + 10));
    const std::string next = "/api/update?base=" + std::to_string(serial);
    const httplib::Result idle = http.Post(withToken(next).c_str(), "", "text/plain");
    ASSERT_TRUE(idle);
    EXPECT_TRUE(read(idle->body).blocks.empty());
    // The idle update moved the serial by one, so serial + 1 is the current base; a moved
    // transform then sends only its new matrix in the JSON, with translation 5 in its last row,
    // and no point blocks.
    const httplib::Result moved =
        http.Post(withToken("/api/update?base=" + std::to_string(serial + 1)).c_str(),
                  "setAttr updateTest.translate 5 0 0;", "text/plain");
    ASSERT_TRUE(moved);
    const Update afterMove = read(moved->body);
    EXPECT_TRUE(afterMove.blocks.empty());
    EXPECT_NE(afterMove.json.find("0, 1, 0, 5, 0, 0, 1]"), std::string::npos) << afterMove.json;
    // A base that is not a whole number is refused with 400.
    const httplib::Result bad =
        http.Post(withToken("/api/update?base=12x").c_str(), "", "text/plain");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    // For the 1-by-1 plane, the redraw JSON lists its two triangles over its four vertices.
    const httplib::Result redraw = http.Get(withToken("/api/redraw").c_str());
    ASSERT_TRUE(redraw);
    EXPECT_NE(redraw->body.find("\"triangles\": [0, 1, 3, 0, 3, 2]"), std::string::npos)
        << redraw->body;
    http.Post(withToken("/api/run").c_str(), "delete updateTest;", "text/plain");
}

TEST_F(WorkspaceServerTest, OversizedBodiesAreRefused) {
    httplib::Client http = client();
    // One byte over kMaxRequestBody is enough to get 413.
    const std::string body(host_serve::kMaxRequestBody + 1, ' ');
    const httplib::Result result = http.Post(withToken("/api/run").c_str(), body, "text/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 413);
}

// After the session has stopped taking jobs (the server is shutting down), every API call is
// answered 503 at once instead of waiting for a job that never runs.
TEST_F(WorkspaceServerTest, TheApiAnswers503OnceTheSessionHasStopped) {
    // The session stops before any request is sent. The no-op thread replaces the joined one so
    // TearDown has a joinable thread.
    queue.stop();
    session.join();
    session = std::thread([] {}); // TearDown joins it
    httplib::Client http = client();
    const httplib::Result run = http.Post(withToken("/api/run").c_str(), "ls;", "text/plain");
    const httplib::Result update =
        http.Post(withToken("/api/update?base=0").c_str(), "", "text/plain");
    const httplib::Result redraw = http.Get(withToken("/api/redraw").c_str());
    // Run, update and redraw each answer 503 with "shutting down" right away instead of waiting on
    // a job that will never run.
    for (const httplib::Result* result : {&run, &update, &redraw}) {
        ASSERT_TRUE(*result);
        EXPECT_EQ((*result)->status, 503) << (*result)->body;
        EXPECT_NE((*result)->body.find("shutting down"), std::string::npos) << (*result)->body;
    }
}

// Another address of the loopback range reaches a server listening on every address; ours
// listens on 127.0.0.1 alone, so the connection is refused.
TEST_F(WorkspaceServerTest, ListensOnlyOn127001) {
    // Opens a plain TCP connection to the server's port on the given address and reports whether
    // connect succeeded.
    const auto connects = [this](const char* address) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(static_cast<std::uint16_t>(server->port()));
        inet_pton(AF_INET, address, &target.sin_addr);
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0;
        close(fd);
        return ok;
    };
    EXPECT_TRUE(connects("127.0.0.1"));
    EXPECT_FALSE(connects("127.0.0.2"));
}

// A second server on a port already taken fails and names that port in its error. 70000 lies above
// 65535, the highest TCP port. The URL joins the address, the port and the token query.
TEST(WorkspaceServerBindTest, APortInUseOrOutOfRangeIsReported) {
    SessionQueue queue;
    WorkspaceServer first(queue, kToken, ".");
    std::string error;
    ASSERT_TRUE(first.bind(0, error)) << error;
    WorkspaceServer second(queue, kToken, ".");
    EXPECT_FALSE(second.bind(first.port(), error));
    EXPECT_NE(error.find(std::to_string(first.port())), std::string::npos) << error;
    EXPECT_FALSE(second.bind(70000, error));
    EXPECT_EQ(first.url(),
              "http://127.0.0.1:" + std::to_string(first.port()) + "/?token=" + kToken);
}

} // namespace
