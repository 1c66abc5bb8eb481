// Syntax definitions: flag names are unique across short and long forms, bad definitions
// fail, copies are independent, and the engine hands a command its syntax. A syntax shaped
// like the plug-in's main command (many flags, -e as a flag name with edit mode on) reads the
// lines scripts write to it.

#include "commands/CommandAccess.h"

#include "script/ArgumentList.h"
#include "script/Parser.h"

#include <maya/MArgDatabase.h>
#include <maya/MPxCommand.h>
#include <maya/MSyntax.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Exercises MSyntax as the command layer uses it. addFlag refuses any name already taken in either
// short or long form, and a name without a leading dash, with kFailure; it refuses empty or null
// names with kInvalidParameter. Object counts are range-checked, and copies and moves each own
// their flags. CommandAccess::setSyntax installs a syntax on a command so that MArgDatabase can
// read an MArgList inside doIt. A large flag table, fed script lines through parseScript and
// toArgList, shows -e turning on edit mode and naming the -enabled flag within one line.
TEST(CommandSyntaxTest, FlagNamesAreUniqueAcrossShortAndLongForms) {
    MSyntax syntax;
    ASSERT_TRUE(syntax.addFlag("-n", "-name", MSyntax::kString));
    // Code is the expected status. "n" without its dash fails like a clash, while empty or null
    // names are invalid parameters.
    struct Case {
        const char* shortName;
        const char* longName;
        MStatus::MStatusCode code;
    } const cases[] = {
        {"-n", "-other", MS::kFailure},  {"-x", "-name", MS::kFailure},
        {"-name", "-y", MS::kFailure},   {"n", "-z", MS::kFailure},
        {"", "", MS::kInvalidParameter}, {nullptr, nullptr, MS::kInvalidParameter},
        {"-ok", "-okay", MS::kSuccess},
    };
    // Every row asks for kLong, so only the names decide the outcome, and all rows are added to
    // the same syntax that already holds -n/-name.
    for (const Case& c : cases) {
        const MStatus status = syntax.addFlag(c.shortName, c.longName, MSyntax::kLong);
        EXPECT_EQ(status.statusCode(), c.code)
            << (c.shortName ? c.shortName : "null") << " " << status.errorString();
    }
    // Without an argument kind the clash still fails, and its message names the short form '-n'
    // that is taken.
    EXPECT_EQ(syntax.addFlag("-n", "-name").errorString(), "the flag name '-n' is already in use");
    // kLastArgType is refused as an argument kind.
    EXPECT_EQ(syntax.addFlag("-bad", "-badType", MSyntax::kLastArgType), MS::kInvalidParameter);
    EXPECT_EQ(syntax.makeFlagMultiUse("-missing"), MS::kInvalidParameter);
    // makeFlagMultiUse finds the flag by its long name even without the dash, unlike addFlag,
    // which refuses "n".
    EXPECT_TRUE(syntax.makeFlagMultiUse("name"));
    EXPECT_EQ(syntax.makeFlagQueryWithFullArgs("-missing", true), MS::kInvalidParameter);
    // kNoArg cannot be used as a command argument.
    EXPECT_EQ(syntax.addArg(MSyntax::kNoArg), MS::kInvalidParameter);
}

// setObjectType refuses a minimum above the maximum and an invalid format. After that, the two
// setters keep min <= max: with 1..4 set, a minimum of 5 or a maximum of 0 fails, while a maximum
// of 2 succeeds and leaves 1..2.
TEST(CommandSyntaxTest, ObjectCountsStayConsistent) {
    MSyntax syntax;
    EXPECT_EQ(syntax.setObjectType(MSyntax::kSelectionList, 2, 1), MS::kInvalidParameter);
    EXPECT_EQ(syntax.setObjectType(MSyntax::kInvalidObjectFormat), MS::kInvalidParameter);
    ASSERT_TRUE(syntax.setObjectType(MSyntax::kSelectionList, 1, 4));
    EXPECT_EQ(syntax.setMinObjects(5), MS::kInvalidParameter);
    EXPECT_EQ(syntax.setMaxObjects(0), MS::kInvalidParameter);
    ASSERT_TRUE(syntax.setMaxObjects(2));
    EXPECT_EQ(syntax.minObjects(), 1u);
    EXPECT_EQ(syntax.maxObjects(), 2u);
}

TEST(CommandSyntaxTest, CopiesAreIndependent) {
    MSyntax original;
    original.addFlag("-a", "-alpha");
    // The copy has its own flag table and query setting, so adding -b to it leaves the original
    // free to add -b as well.
    MSyntax copy = original;
    ASSERT_TRUE(copy.addFlag("-b", "-beta"));
    copy.enableQuery();
    EXPECT_TRUE(original.addFlag("-b", "-beta")) << "the copy's flag must not leak back";
    EXPECT_FALSE(original.canQuery());
    EXPECT_TRUE(copy.canQuery());

    // After the move the source is empty: re-adding -a, which it held before, succeeds.
    MSyntax moved = std::move(copy);
    EXPECT_TRUE(moved.canQuery());
    EXPECT_TRUE(copy.addFlag("-a", "-alpha")) << "a moved-from syntax is empty and usable";
}

// Reads its arguments against whatever syntax the engine installed and sets the result to -c's
// first argument, so the test sees what that syntax parsed.
class RecordingCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        MStatus status;
        // Before setSyntax, syntax() gives an empty syntax with query off.
        MArgDatabase db(syntax(), args, &status);
        if (status)
            setResult(db.flagArgumentInt("-c", 0));
        return status;
    }
};

// The arg list uses the long form -count while doIt reads -c, so a result of 4 shows that the
// installed definition maps one form to the other.
TEST(CommandSyntaxTest, TheEngineHandsACommandItsSyntax) {
    RecordingCommand command;
    EXPECT_FALSE(command.syntax().canQuery()) << "empty until the engine sets one";
    MSyntax syntax;
    syntax.addFlag("-c", "-count", MSyntax::kLong);
    host_detail::CommandAccess::setSyntax(command, syntax);
    MArgList args;
    args.addFlag("-count").addArg(4);
    ASSERT_TRUE(command.doIt(args));
    EXPECT_EQ(MPxCommand::currentIntResult(), 4);
    // The result is process-wide, so it is cleared here to keep it out of later tests.
    MPxCommand::clearResult();
}

// The main layers command's flags: short, long, argument kind.
struct LayersFlag {
    const char* shortName;
    const char* longName;
    MSyntax::MArgType type;
};

// One-letter aliases for the argument kinds keep the table to one line per flag.
constexpr MSyntax::MArgType N = MSyntax::kNoArg;
constexpr MSyntax::MArgType B = MSyntax::kBoolean;
constexpr MSyntax::MArgType I = MSyntax::kLong;
constexpr MSyntax::MArgType U = MSyntax::kUnsigned;
constexpr MSyntax::MArgType D = MSyntax::kDouble;
constexpr MSyntax::MArgType S = MSyntax::kString;

// layersSyntax checks every addFlag, so no short or long name may repeat here. -e stays a flag
// name even though enableEdit is on.
const LayersFlag kLayersFlags[] = {
    {"-ue", "-undoEnabled", B},
    {"-add", "-addLayer", N},
    {"-fe", "-forceEmpty", B},
    {"-rm", "-removeLayer", N},
    {"-la", "-layerAttributesJson", N},
    {"-n", "-name", S},
    {"-o", "-opacity", D},
    {"-e", "-enabled", B},
    {"-ll", "-listLayers", N},
    {"-id", "-layerId", I},
    {"-p", "-parent", I},
    {"-cl", "-currentLayer", I},
    {"-pt", "-paintTarget", S},
    {"-hi", "-hasPaintTarget", B},
    {"-lda", "-layerDataAttach", N},
    {"-ldt", "-layerDataAttachTarget", N},
    {"-ldn", "-layerDataNode", N},
    {"-lui", "-usedInfluences", N},
    {"-im", "-influencesMapping", S},
    {"-cme", "-configureMirrorEffect", N},
    {"-mlw", "-mirrorLayerWeights", B},
    {"-mlm", "-mirrorLayerMask", B},
    {"-mld", "-mirrorLayerDq", B},
    {"-mw", "-mirrorWidth", D},
    {"-ma", "-mirrorAxis", S},
    {"-md", "-mirrorDirection", U},
    {"-cmm", "-configureMirrorMapping", N},
    {"-tsd", "-transferSkinData", N},
    {"-vtm", "-vertexTransferMode", S},
    {"-ttm", "-transparencyToMask", N},
    {"-mtt", "-maskToTransparency", N},
    {"-li", "-layerIndex", I},
    {"-nch", "-numChildren", I},
    {"-w", "-vertexWeights", S},
    {"-ws", "-createWeightsSnapshot", N},
    {"-vc", "-vertexCount", I},
    {"-il", "-influenceLimitPerVertex", I},
    {"-ini", "-influenceInfo", N},
    {"-swm", "-skinClusterWriteMode", N},
    {"-lmd", "-layerMergeDown", N},
    {"-pw", "-pruneWeights", N},
    {"-plm", "-pruneMask", N},
    {"-pwt", "-pruneWeightsThreshold", D},
    {"-pft", "-pruneWeightsFilterThreshold", D},
    {"-vsw", "-vertexSelectionWeights", N},
    {"-wbs", "-weightsBufferSize", I},
    {"-ici", "-indexedColorIndex", I},
    {"-icv", "-indexedColorValue", S},
    {"-bu", "-suspendUpdates", B},
    {"-cpb", "-clipboard", S},
};

// Takes zero or more objects, defaulting to the selection, with query and edit on before the flags
// are added. A clash in the table fails the test at that flag's long name.
MSyntax layersSyntax() {
    MSyntax syntax;
    syntax.setObjectType(MSyntax::kSelectionList, 0);
    syntax.useSelectionAsDefault(true);
    syntax.enableQuery();
    syntax.enableEdit();
    for (const LayersFlag& flag : kLayersFlags)
        EXPECT_TRUE(syntax.addFlag(flag.shortName, flag.longName, flag.type)) << flag.longName;
    return syntax;
}

// Only the first statement of the parsed line becomes arguments, so each line holds one command.
// status gets the outcome of building the MArgDatabase, not of parsing the script.
MArgDatabase parseLine(const MSyntax& syntax, const std::string& line, MStatus& status) {
    const host_script::ParseResult parsed = host_script::parseScript(line);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    return MArgDatabase(syntax, host_script::toArgList(parsed.statements.at(0)), &status);
}

TEST(CommandSyntaxTest, ALayersStyleSyntaxReadsItsScripts) {
    const MSyntax syntax = layersSyntax();
    MStatus status;

    // Without -e the line is not in edit mode. -fe takes the boolean word true, and -n is read by
    // its short form.
    MArgDatabase db = parseLine(syntax, "vrdl2Layers -add -name \"base\" -fe true", status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_FALSE(db.isEdit());
    EXPECT_EQ(db.flagArgumentString("-n", 0), "base");
    EXPECT_TRUE(db.flagArgumentBool("-forceEmpty", 0));

    // The line sets edit mode and also gives -enabled the value false, so both readings of -e come
    // from one command.
    db = parseLine(syntax, "vrdl2Layers -e -id 2 -e false -o 0.25", status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_TRUE(db.isEdit());
    EXPECT_FALSE(db.flagArgumentBool("-enabled", 0, &status));
    EXPECT_TRUE(status);
    EXPECT_EQ(db.flagArgumentDouble("-opacity", 0), 0.25);

    db = parseLine(syntax, "vrdl2Layers -q -w -pt \"mask\" -id 1", status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_TRUE(db.isQuery());
    EXPECT_TRUE(db.isFlagSet("-vertexWeights"));
    EXPECT_EQ(db.flagArgumentString("-paintTarget", 0), "mask");
    EXPECT_EQ(db.flagArgumentInt("-layerId", 0), 1);

    // In query mode -cl, given no value, still parses but has nothing to read. The string flag -pt
    // keeps the token 3 as text.
    db = parseLine(syntax, "vrdl2Layers -q -cl -pt 3", status);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_EQ(db.flagArgumentInt("-cl", 0, &status), 0);
    EXPECT_FALSE(status) << "queried flag has no value";
    EXPECT_EQ(db.flagArgumentString("-pt", 0), "3");

    // The unsigned flag -md reads 2 through getFlagArgument, and the line parses with "on" as the
    // boolean for -mlw.
    db = parseLine(syntax, "vrdl2Layers -md 2 -mlw on -id 1", status);
    ASSERT_TRUE(status) << status.errorString();
    unsigned int direction = 0;
    ASSERT_TRUE(db.getFlagArgument("-mirrorDirection", 0, direction));
    EXPECT_EQ(direction, 2u);

    // A word where -id wants an integer fails the whole parse with a message naming both the flag
    // and the token.
    parseLine(syntax, "vrdl2Layers -e -id one", status);
    EXPECT_EQ(status.errorString(),
              "Invalid argument type for flag '-id': 'one' is not an integer");
}

} // namespace
