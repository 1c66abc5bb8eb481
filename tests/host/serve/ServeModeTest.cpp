#include "ServeMode.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// Standard output of the calling code, kept while the object lives.
class CapturedOutput {
public:
    CapturedOutput() : previous(std::cout.rdbuf(text.rdbuf())) {}
    ~CapturedOutput() { std::cout.rdbuf(previous); }
    std::string str() const { return text.str(); }

private:
    std::stringstream text;
    std::streambuf* previous;
};

// The failures that end -serve before it serves: nothing listens, the status is 1 and the
// reason is shown.
TEST(ServeModeTest, AnUnreadableSceneEndsTheServerBeforeItServes) {
    host_shell::ShellOptions options;
    options.serve = true;
    options.loadPlugin = false;
    options.scene = testing::TempDir() + "noSuchScene.ma";
    std::ostringstream errors;
    std::string printed;
    int status = 0;
    {
        CapturedOutput output;
        status = host_serve::runServe(options, errors);
        printed = output.str();
    }
    EXPECT_EQ(status, 1);
    EXPECT_NE(printed.find("// Error: file: "), std::string::npos) << printed;
    EXPECT_EQ(printed.find("// Serving:"), std::string::npos) << printed;
}

TEST(ServeModeTest, TheDefaultPageIsBesideTheShell) {
    const std::string root = host_serve::defaultWebRoot();
    EXPECT_GE(root.size(), 7u);
    EXPECT_EQ(root.substr(root.size() - 7), "/../web");
}

} // namespace
