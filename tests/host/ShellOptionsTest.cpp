/*
 * Checks how parseShellOptions turns a command line into ShellOptions. Script files and -c texts
 * collect in sources in the order given, and flags set the booleans. -serve takes a port, a page
 * folder and at most one scene. Any misuse makes the call return false with a message in the error
 * string.
 */
#include "ShellOptions.h"

#include <gtest/gtest.h>

namespace {

using host_shell::ScriptSource;
using host_shell::ShellOptions;

// Here -c takes the next argument as text and a bare argument names a script file. With -e, -echo
// and -n given, stopAtFirstFailure and echo are set and loadPlugin is cleared.
TEST(ShellOptionsTest, ScriptsAndTextsKeepTheirOrderAndFlagsSet) {
    ShellOptions options;
    std::string error;
    ASSERT_TRUE(host_shell::parseShellOptions(
        {"-c", "ls", "a.script", "-e", "-echo", "-n", "-c", "-x"}, options, error));
    ASSERT_EQ(options.sources.size(), 3u);
    EXPECT_EQ(options.sources[0].kind, ScriptSource::Kind::kText);
    EXPECT_EQ(options.sources[0].value, "ls");
    EXPECT_EQ(options.sources[1].kind, ScriptSource::Kind::kFile);
    EXPECT_EQ(options.sources[1].value, "a.script");
    // The text of -c is taken as it is, even when it looks like an option.
    EXPECT_EQ(options.sources[2].value, "-x");
    EXPECT_TRUE(options.stopAtFirstFailure);
    EXPECT_TRUE(options.echo);
    EXPECT_FALSE(options.loadPlugin);
}

// With no arguments there are no sources, the plugin is loaded, and echo and stop-on-failure stay
// off.
TEST(ShellOptionsTest, DefaultsReadStandardInputWithThePlugin) {
    ShellOptions options;
    std::string error;
    ASSERT_TRUE(host_shell::parseShellOptions({}, options, error));
    EXPECT_TRUE(options.sources.empty());
    EXPECT_TRUE(options.loadPlugin);
    EXPECT_FALSE(options.echo);
    EXPECT_FALSE(options.stopAtFirstFailure);
}

// Parsing "-serve" alone into the same options resets the port to 0 and the scene to empty, so no
// value is kept from an earlier call.
TEST(ShellOptionsTest, ServeTakesAPortAPageFolderAndOneScene) {
    ShellOptions options;
    std::string error;
    ASSERT_TRUE(host_shell::parseShellOptions({"-serve", "-port", "8123", "-web", "page", "arm.ma"},
                                              options, error))
        << error;
    EXPECT_TRUE(options.serve);
    EXPECT_EQ(options.port, 8123);
    EXPECT_EQ(options.webRoot, "page");
    EXPECT_EQ(options.scene, "arm.ma");
    EXPECT_TRUE(options.sources.empty());
    ASSERT_TRUE(host_shell::parseShellOptions({"-serve"}, options, error));
    EXPECT_EQ(options.port, 0);
    EXPECT_TRUE(options.scene.empty());
}

// Each of these is refused: -c without its text, unknown options including double-dash forms, and
// a port that is missing, above 65535, negative or followed by other characters. Also refused are
// two scenes, script sources or -e beside -serve, and -port or -web without -serve. Every refusal
// must leave a message.
TEST(ShellOptionsTest, BadUsageIsReported) {
    const std::vector<std::vector<std::string>> cases = {
        {"-c"},
        {"-q"},
        {"a.script", "--echo"},
        {"-serve", "-port"},
        {"-serve", "-port", "65536"},
        {"-serve", "-port", "-1"},
        {"-serve", "-port", "80x"},
        {"-serve", "a.ma", "b.ma"},
        {"-serve", "-c", "ls"},
        {"-serve", "-e"},
        {"-port", "8000"},
        {"-web", "page", "a.script"},
    };
    for (const auto& arguments : cases) {
        ShellOptions options;
        std::string error;
        EXPECT_FALSE(host_shell::parseShellOptions(arguments, options, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
