/*
 * Runs small commands through the script engine and checks what the host would show and keep:
 * display lines, results, the undo queue and the Python bridge log. Test commands are registered
 * by name through BuiltinCommands installers and run via runScript or MGlobal::executeCommand.
 * JournalCommand writes each do, undo, redo and destruction to a shared journal, so tests can read
 * the queue's order of calls. The queue, journal and scene are shared across tests, so SetUp
 * empties them and swaps in a display sink that TearDown restores.
 */
#include "commands/CommandEngine.h"
#include "commands/BuiltinCommands.h"
#include "commands/PythonBridge.h"
#include "commands/UndoQueue.h"
#include "graph/Display.h"
#include "graph/Scene.h"

#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host_commands::UndoQueue;

// Undoable: records what happens to it by its argument (a word) in a shared journal.
std::vector<std::string>& journal() {
    // A function-local static, so all command instances and tests share one journal; SetUp clears
    // it.
    static std::vector<std::string> entries;
    return entries;
}

class JournalCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        // The first argument is the word that names this command in its undo, redo and destroy
        // entries.
        word = args.asString(0).asChar();
        journal().push_back("do " + word);
        // The word becomes the result, shown as "// Result: a //" and returned by executeCommand.
        setResult(MString(word.c_str()));
        return MS::kSuccess;
    }
    MStatus undoIt() override {
        journal().push_back("undo " + word);
        return MS::kSuccess;
    }
    MStatus redoIt() override {
        journal().push_back("redo " + word);
        return MS::kSuccess;
    }
    bool isUndoable() const override { return true; }
    // Destruction is journalled so tests see when the undo queue lets go of a command.
    ~JournalCommand() override { journal().push_back("destroy " + word); }

private:
    std::string word;
};

// Fails with the text it is given, or with a bare status code when given none.
class FailingCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        // With no argument the bare code is shown as "(kInvalidParameter): Invalid parameter";
        // with one, its text becomes the error.
        if (args.length() == 0)
            return MS::kInvalidParameter;
        return MStatus(MS::kFailure, args.asString(0));
    }
    bool isUndoable() const override { return true; }
};

// Runs another command in the middle of setting its own result.
class NestingCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList&) override {
        setResult(7);
        MString inner;
        // The inner journal command sets its own result; the outer one must still end as "7 8".
        MGlobal::executeCommand("journal inner", inner);
        appendToResult(8);
        return MS::kSuccess;
    }
};

class ThrowingCommand : public MPxCommand {
public:
    // The engine catches this and reports "unexpected exception: boom" as a failed command.
    MStatus doIt(const MArgList&) override { throw std::runtime_error("boom"); }
};

// Namespace-scope objects built before any test runs; each ties a command name to a factory
// returning a new instance.
host_commands::BuiltinCommands::Installer journalInstaller("journal", []() -> void* {
    return new JournalCommand;
});
host_commands::BuiltinCommands::Installer failInstaller("failWith", []() -> void* {
    return new FailingCommand;
});
host_commands::BuiltinCommands::Installer nestInstaller("nesting", []() -> void* {
    return new NestingCommand;
});
host_commands::BuiltinCommands::Installer throwInstaller("throwing", []() -> void* {
    return new ThrowingCommand;
});

class CommandEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts with an empty undo queue and journal and a cleared scene.
        UndoQueue::instance().flush();
        host_detail::Scene::instance().clear();
        journal().clear();
        // Captures each displayed line as the host formats it; the previous sink is kept for
        // TearDown.
        previousSink = host_detail::setDisplaySink(
            [this](host_detail::DisplayKind kind, const std::string& text) {
                lines.push_back(host_detail::displayLine(kind, text));
            });
    }
    void TearDown() override {
        host_detail::setDisplaySink(previousSink);
        UndoQueue::instance().flush();
    }

    MStatus run(const std::string& text) {
        // Default options display results and errors and queue undoable commands, as the tests
        // below show.
        return host_commands::runScript(text, host_commands::RunOptions());
    }

    std::vector<std::string> lines;
    host_detail::DisplaySink previousSink;
};

TEST_F(CommandEngineTest, ResultsAndFailuresAreShownAsTheHostShowsThem) {
    struct Case {
        const char* script;
        bool succeeds;
        const char* line; // the one line shown, "" for none
    } cases[] = {
        {"journal a", true, "// Result: a //"},
        {"print \"\"", true, ""},
        {"noSuchCommand 1", false,
         "// Error: noSuchCommand: Cannot find procedure \"noSuchCommand\". //"},
        {"failWith \"the plug-in's own words\"", false,
         "// Error: failWith: the plug-in's own words //"},
        {"failWith", false, "// Error: failWith: (kInvalidParameter): Invalid parameter //"},
        {"throwing", false, "// Error: throwing: unexpected exception: boom //"},
        {"getAttr -bogus x", false, "// Error: getAttr: Invalid flag '-bogus' //"},
    };
    // Lines are cleared per case so each sees only its own output, at most one line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        lines.clear();
        EXPECT_EQ(static_cast<bool>(run(c.script)), c.succeeds);
        const std::vector<std::string> expected = std::string(c.line).empty()
                                                      ? std::vector<std::string>{}
                                                      : std::vector<std::string>{c.line};
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(CommandEngineTest, FailedCommandsStayOutOfTheUndoQueue) {
    run("failWith x");
    EXPECT_EQ(UndoQueue::instance().size(), 0u);
}

TEST_F(CommandEngineTest, UndoAndRedoWalkTheQueueAndANewCommandDropsWhatCouldBeRedone) {
    ASSERT_TRUE(run("journal a; journal b; journal c"));
    // Undoing c and b leaves a next to undo; redoing b makes it next again.
    ASSERT_TRUE(run("undo; undo"));
    EXPECT_EQ(UndoQueue::instance().undoName(), "journal a");
    ASSERT_TRUE(run("redo"));
    EXPECT_EQ(UndoQueue::instance().undoName(), "journal b");
    journal().clear();
    // c could still be redone; a new command destroys it.
    ASSERT_TRUE(run("journal d"));
    // Only c is destroyed: d is queued and a and b stay undoable.
    EXPECT_EQ(journal(), (std::vector<std::string>{"do d", "destroy c"}));
    EXPECT_EQ(UndoQueue::instance().redoName(), "");
    journal().clear();
    ASSERT_TRUE(run("flushUndo"));
    // Newest first.
    EXPECT_EQ(journal(), (std::vector<std::string>{"destroy d", "destroy b", "destroy a"}));
}

TEST_F(CommandEngineTest, UndoWithNothingLeftWarnsAndSucceeds) {
    EXPECT_TRUE(run("undo"));
    EXPECT_TRUE(run("redo"));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"// Warning: There are no more commands to undo. //",
                                        "// Warning: There are no more commands to redo. //"}));
}

TEST_F(CommandEngineTest, UndoInfoNamesTheStatementUndoWouldUndo) {
    // Two spaces and a trailing semicolon: the undo name keeps one space and drops the semicolon.
    ASSERT_TRUE(run("journal  \"x y\" ;"));
    lines.clear();
    ASSERT_TRUE(run("undoInfo -q -undoName"));
    EXPECT_EQ(lines, std::vector<std::string>{"// Result: journal \"x y\" //"});
}

TEST_F(CommandEngineTest, ANestedCommandLeavesTheOuterResultAlone) {
    host_script::ResultValue result;
    ASSERT_TRUE(host_commands::runScript("nesting", host_commands::RunOptions(), &result));
    EXPECT_EQ(host_script::formatValue(result), "7 8");
}

TEST_F(CommandEngineTest, ExecuteCommandConvertsTheLastResult) {
    MString text;
    // Two statements: the text returned is the last one's result, "second".
    ASSERT_TRUE(MGlobal::executeCommand("journal first; journal second", text));
    EXPECT_STREQ(text.asChar(), "second");
    // Without display nothing is shown; without undo nothing is kept.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(UndoQueue::instance().size(), 0u);
    // With display and undo set true the command is queued.
    ASSERT_TRUE(MGlobal::executeCommand("journal kept", true, true));
    EXPECT_EQ(UndoQueue::instance().size(), 1u);

    ASSERT_TRUE(MGlobal::executeCommand("polyPlane -sx 1 -sy 1", text));
    double number = 0.0;
    // nodeType gives text, which does not convert to a number, so the call fails.
    EXPECT_FALSE(MGlobal::executeCommand("nodeType pPlane1", number));
    MDoubleArray position;
    ASSERT_TRUE(MGlobal::executeCommand("pointPosition pPlane1.vtx[1]", position));
    ASSERT_EQ(position.length(), 3u);
    // The test expects vertex 1 of the one-by-one plane at x 0.5.
    EXPECT_DOUBLE_EQ(position[0], 0.5);
    int exists = 0;
    ASSERT_TRUE(MGlobal::executeCommand("objExists pPlane1", exists));
    EXPECT_EQ(exists, 1);
    // An unterminated string fails to parse, so executeCommand fails.
    EXPECT_FALSE(MGlobal::executeCommand("journal \"unterminated", text));
}

TEST_F(CommandEngineTest, PythonRecordsEverythingAndAnswersOnlyTheStylusQuery) {
    host_commands::PythonBridge::clearLog();
    const MString query =
        "from Vardel2 import pluginCallbacks; pluginCallbacks.getStylusIntensity()";
    // Before any stylusPressure command the query answers "1".
    EXPECT_STREQ(MGlobal::executePythonCommandStringResult(query).asChar(), "1");
    ASSERT_TRUE(run("stylusPressure 0.25"));
    MString pressure;
    ASSERT_TRUE(MGlobal::executePythonCommand(query, pressure));
    EXPECT_STREQ(pressure.asChar(), "0.25");
    // Any other Python is logged but fails.
    EXPECT_FALSE(MGlobal::executePythonCommand("import os"));
    EXPECT_EQ(host_commands::PythonBridge::log(),
              (std::vector<std::string>{query.asChar(), query.asChar(), "import os"}));
    // The pressure stays in the bridge past this test, so it is set back to 1.
    host_commands::PythonBridge::setStylusPressure(1.0);
}

} // namespace
