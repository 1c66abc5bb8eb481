// Command lines as scripts write them, parsed by the script front end and read against a
// syntax: every value kind, query and edit modes (with a command flag named like the edit
// flag), multi-use flags, objects from names, components, lists and the active selection, and
// the failures scripts must get instead of wrong values.

#include "graphTestTypes.h"

#include "script/ArgumentList.h"
#include "script/Parser.h"

#include <maya/MArgDatabase.h>
#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>
#include <maya/MSyntax.h>

#include <string>

namespace {

// Flags of the test syntax with the kind each is read as when describing a parse.
enum class Read { kNone, kBool, kInt, kUnsigned, kDouble, kString, kList };

// One flag of the test syntax: the names it answers to and how valueText reads its value back.
struct FlagInfo {
    const char* shortName;
    const char* longName;
    Read read;
};

// This order, not the order on the command line, sets where flags appear in describe's text: "cmd
// -i 2 -query -s" reads "query -i 2 -s". A flag of testSyntax missing here is never printed.
const FlagInfo kFlags[] = {
    {"-b", "-bool", Read::kBool},         {"-i", "-int", Read::kInt},
    {"-u", "-unsigned", Read::kUnsigned}, {"-d", "-double", Read::kDouble},
    {"-s", "-string", Read::kString},     {"-p", "-position", Read::kList},
    {"-f", "-force", Read::kNone},        {"-e", "-enabled", Read::kBool},
    {"-t", "-target", Read::kList},       {"-si", "-item", Read::kString},
    {"-fa", "-fullArgs", Read::kInt},
};

// Allows zero to three objects, taken from the active selection when none are given, plus query
// and edit modes; every case table below is written against this syntax.
MSyntax testSyntax() {
    MSyntax syntax;
    syntax.addFlag("-b", "-bool", MSyntax::kBoolean);
    syntax.addFlag("-i", "-int", MSyntax::kLong);
    syntax.addFlag("-u", "-unsigned", MSyntax::kUnsigned);
    syntax.addFlag("-d", "-double", MSyntax::kDouble);
    syntax.addFlag("-s", "-string", MSyntax::kString);
    syntax.addFlag("-p", "-position", MSyntax::kDistance, MSyntax::kDistance, MSyntax::kDistance);
    syntax.addFlag("-f", "-force");
    syntax.addFlag("-e", "-enabled", MSyntax::kBoolean);
    syntax.addFlag("-t", "-target", MSyntax::kString);
    // Each use of -t is kept, so "cmd -t a -target b -t 3" reads back as three values.
    syntax.makeFlagMultiUse("-t");
    syntax.addFlag("-si", "-item", MSyntax::kSelectionItem);
    syntax.addFlag("-fa", "-fullArgs", MSyntax::kLong);
    // The tables show the effect: in query mode -fa still needs its value ("cmd -q -fa" fails),
    // while -i may go without one.
    syntax.makeFlagQueryWithFullArgs("fa", false);
    syntax.setObjectType(MSyntax::kSelectionList, 0, 3);
    syntax.useSelectionAsDefault(true);
    syntax.enableQuery();
    syntax.enableEdit();
    return syntax;
}

// Turns one script line into the argument list a command would get; a parse error or a line of
// several statements fails the test without stopping it, and a line with no statement gives an
// empty list.
MArgList argsOf(const std::string& line) {
    const host_script::ParseResult parsed = host_script::parseScript(line);
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.statements.size(), 1u) << line;
    if (parsed.statements.empty())
        return MArgList();
    return host_script::toArgList(parsed.statements.front());
}

// Reads the flag's first value as its kind, booleans by long name and the rest by short name so
// both lookups are exercised, and returns it after a space, or nothing when the read fails.
std::string valueText(const MArgDatabase& db, const FlagInfo& flag) {
    MStatus status;
    std::string text;
    switch (flag.read) {
    case Read::kNone:
        return std::string();
    case Read::kBool:
        text = db.flagArgumentBool(flag.longName, 0, &status) ? "1" : "0";
        break;
    case Read::kInt:
        text = std::to_string(db.flagArgumentInt(flag.shortName, 0, &status));
        break;
    case Read::kUnsigned: {
        unsigned int value = 0;
        status = db.getFlagArgument(flag.shortName, 0, value);
        text = std::to_string(value);
        break;
    }
    case Read::kDouble:
        text = MString().set(db.flagArgumentDouble(flag.shortName, 0, &status)).str();
        break;
    case Read::kString:
        text = db.flagArgumentString(flag.shortName, 0, &status).str();
        break;
    case Read::kList:
        // Every value of every use is joined with commas, so multi-use and three-value flags print
        // as one field.
        for (unsigned int use = 0; use < db.numberOfFlagUses(flag.shortName); ++use) {
            MArgList values;
            db.getFlagArgumentList(flag.shortName, use, values);
            for (unsigned int k = 0; k < values.length(); ++k)
                text += (text.empty() ? "" : ",") + values.asString(k).str();
        }
        return " " + text;
    }
    // "cmd -q -i" sets -i without a value; the read fails and only " -i" is printed.
    return status ? " " + text : std::string(); // a value left out in query mode
}

// "MODE FLAG VALUES... | OBJECTS": what a command would see.
std::string describe(const MArgDatabase& db) {
    // Query is tested first, but a successful parse never has both: "cmd -q -edit" is refused.
    std::string text = db.isQuery() ? "query" : db.isEdit() ? "edit" : "create";
    for (const FlagInfo& flag : kFlags) {
        if (db.isFlagSet(flag.shortName))
            text += std::string(" ") + flag.shortName + valueText(db, flag);
    }
    MStringArray objects;
    db.getObjects(objects);
    // Objects follow " |", so a parse with none, as after any failure, ends in "create |".
    text += " |";
    for (const MString& object : objects)
        text += " " + object.str();
    return text;
}

// Each test runs in a scene with transform pCylinder1 over mesh pCylinderShape1 and a node named
// settings, which is selected, so lines without objects fall back to settings.
class ArgDatabaseTest : public graph_test::GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        shape = createDag("testMesh", "pCylinderShape1", createDag("testTransform", "pCylinder1"));
        create("testNode", "settings");
        MGlobal::selectByName("settings", MGlobal::kReplaceList);
    }

    // The status comes back through the argument so tables can check the error text of failed
    // parses; the syntax is passed in so tests can use their own.
    MArgDatabase parse(const std::string& line, MStatus& status, const MSyntax& syntax) {
        return MArgDatabase(syntax, argsOf(line), &status);
    }

    // The mesh shape node, compared against the path a component resolves to.
    MObject shape;
};

// A script line and the text describe should give for it, or, in failure tables, the expected
// error text.
struct LineCase {
    const char* line;
    const char* seen;
};

TEST_F(ArgDatabaseTest, CommandLinesReadAsTheCommandSeesThem) {
    // Of note: "-i 3.0" is accepted as 3 and "-u 4294967295" as the largest unsigned; in query
    // mode a word naming a scene item stays an object, while "mask" names nothing and becomes the
    // -s value; "-e" followed by a boolean is the command's -e flag, otherwise the edit flag.
    const LineCase cases[] = {
        // Every value kind, by short and by long name.
        {"cmd -b true -i 3 -u 7 -d 0.5 -s hello pCylinder1",
         "create -b 1 -i 3 -u 7 -d 0.5 -s hello | pCylinder1"},
        {"cmd -bool off -int -4 -double 2 -string \"a b\"",
         "create -b 0 -i -4 -d 2 -s a b | settings"},
        {"cmd -b yes", "create -b 1 | settings"},
        {"cmd -b 0 -i 3.0 -u 4294967295", "create -b 0 -i 3 -u 4294967295 | settings"},
        {"cmd -b \"1\" -d \"-2.5\" -s 12", "create -b 1 -d -2.5 -s 12 | settings"},
        {"cmd -p 0 1.5 -2 -f", "create -p 0,1.5,-2 -f | settings"},
        {"cmd -si pCylinder1.vtx[2]", "create -si pCylinder1.vtx[2] | settings"},
        // Multi-use flags keep every use in order.
        {"cmd -t a -target b -t 3", "create -t a,b,3 | settings"},
        // Query mode: values are optional; a text naming a scene item stays an object.
        {"cmd -q -i", "query -i | settings"},
        {"cmd -q -i 2 -s", "query -i 2 -s | settings"},
        {"cmd -i 2 -query -s", "query -i 2 -s | settings"},
        {"cmd -q -s pCylinder1", "query -s | pCylinder1"},
        {"cmd -q -s mask", "query -s mask | settings"},
        {"cmd -q -i pCylinder1", "query -i | pCylinder1"},
        {"cmd -q -p 1 2 3", "query -p 1,2,3 | settings"},
        {"cmd -q -fa 4", "query -fa 4 | settings"},
        // -e is the edit flag unless a value of the command's own -e follows it.
        {"cmd -e -e false pCylinder1", "edit -e 0 | pCylinder1"},
        {"cmd -edit -enabled on", "edit -e 1 | settings"},
        {"cmd -e true", "create -e 1 | settings"},
        {"cmd -e pCylinder1", "edit | pCylinder1"},
        {"cmd -q -e", "query -e | settings"},
        // Objects: components, plugs, brace lists; none given means the selection.
        {"cmd pCylinder1.vtx[3] pCylinder1.vtx[5:6]",
         "create | pCylinder1.vtx[3] pCylinder1.vtx[5:6]"},
        {"cmd settings.a", "create | settings.a"},
        {"cmd {\"pCylinder1\", \"settings\"}", "create | pCylinder1 settings"},
        {"cmd", "create | settings"},
    };
    const MSyntax syntax = testSyntax();
    for (const LineCase& c : cases) {
        MStatus status;
        const MArgDatabase db = parse(c.line, status, syntax);
        ASSERT_TRUE(status) << c.line << ": " << status.errorString();
        EXPECT_EQ(describe(db), c.seen) << c.line;
    }
}

TEST_F(ArgDatabaseTest, BadCommandLinesFailWithClearTexts) {
    // Failures include a flag name where a value is due ("-d -i 2"), a list where one value is
    // due, a single-use flag repeated under its other name, and a vertex index no mesh has.
    const LineCase cases[] = {
        {"cmd -nope", "Flag '-nope' is not valid for this command"},
        {"cmd -d", "Flag '-d' needs 1 argument"},
        {"cmd -d -i 2", "Flag '-d' needs 1 argument"},
        {"cmd -p 0 1", "Flag '-p' needs 3 arguments"},
        {"cmd -double x", "Invalid argument type for flag '-double': 'x' is not a number"},
        {"cmd -i abc", "Invalid argument type for flag '-i': 'abc' is not an integer"},
        {"cmd -i 2.5", "Invalid argument type for flag '-i': '2.5' is not an integer"},
        {"cmd -u -1", "Invalid argument type for flag '-u': '-1' is not an unsigned integer"},
        {"cmd -b maybe", "Invalid argument type for flag '-b': 'maybe' is not a boolean"},
        {"cmd -p 0 x 1", "Invalid argument type for flag '-p' (value 2 of 3): 'x' is not a number"},
        {"cmd -s {\"a\"}", "Invalid argument type for flag '-s': a list is not a single value"},
        {"cmd -i 1 -int 2", "Flag '-int' can be used only once"},
        {"cmd -q -edit", "Flags '-query' and '-edit' cannot be used together"},
        {"cmd -q -fa", "Flag '-fa' needs 1 argument"},
        {"cmd nothing", "No object matches name: nothing"},
        {"cmd pCylinder1.vtx[999999999999]",
         "No object matches name: pCylinder1.vtx[999999999999]"},
        {"cmd a b c d", "Too many objects: the command takes at most 3"},
    };
    const MSyntax syntax = testSyntax();
    for (const LineCase& c : cases) {
        MStatus status;
        const MArgDatabase db = parse(c.line, status, syntax);
        // Every failure here is kInvalidParameter; only the text tells them apart.
        EXPECT_EQ(status, MS::kInvalidParameter) << c.line;
        EXPECT_EQ(status.errorString(), c.seen) << c.line;
        // Nothing of a failed parse reaches the command.
        EXPECT_EQ(describe(db), "create |") << c.line;
        EXPECT_EQ(db.numberOfFlagsUsed(), 0u) << c.line;
    }
    // The fixture's messages stay empty: the failure is returned in the status and not displayed.
    EXPECT_TRUE(messages.empty()) << "parse failures are the engine's to report";
}

TEST_F(ArgDatabaseTest, ModesAndObjectRulesFollowTheSyntax) {
    MSyntax plain;
    plain.addFlag("-n", "-name", MSyntax::kString);
    MSyntax needsOne;
    needsOne.setObjectType(MSyntax::kSelectionList, 1);
    MSyntax texts;
    texts.setObjectType(MSyntax::kStringObjects);
    // plain enables neither query nor edit and sets no object type, so -q and -e are unknown flags
    // there and any stray word is refused.
    const LineCase plainCases[] = {
        {"cmd -q -n", "Flag '-q' is not valid for this command"},
        {"cmd -e", "Flag '-e' is not valid for this command"},
        {"cmd -n a stray", "Unexpected argument 'stray': the command takes no objects"},
    };
    for (const LineCase& c : plainCases) {
        MStatus status;
        parse(c.line, status, plain);
        EXPECT_EQ(status.errorString(), c.seen) << c.line;
    }
    MStatus status;
    // needsOne wants at least one object and does not fall back to the selection, so the empty
    // line fails although settings is selected.
    parse("cmd", status, needsOne);
    EXPECT_EQ(status.errorString(), "The command needs at least 1 object");

    // Plain texts are not looked up when parsing, only when asked for as scene items.
    const MArgDatabase db = parse("cmd pCylinder1 ghost", status, texts);
    ASSERT_TRUE(status);
    MStringArray names;
    db.getObjects(names);
    EXPECT_EQ(names.length(), 2u);
    MSelectionList list;
    // String objects are not looked up while parsing, so ghost passes and both names come back as
    // text; asking for them as scene items does the lookup and fails on ghost.
    EXPECT_EQ(db.getObjects(list).errorString(), "No object matches name: ghost");
}

TEST_F(ArgDatabaseTest, SelectionStandsInForObjectsOnlyWhenAllowed) {
    MSyntax syntax = testSyntax();
    MStatus status;
    MSelectionList objects;
    // With useSelectionAsDefault on, a line giving only a flag gets the selected settings node as
    // its one object.
    ASSERT_TRUE(parse("cmd -f", status, syntax).getObjects(objects));
    ASSERT_EQ(objects.length(), 1u);
    MStringArray names;
    objects.getSelectionStrings(names);
    EXPECT_EQ(names[0], "settings");

    syntax.useSelectionAsDefault(false);
    ASSERT_TRUE(parse("cmd -f", status, syntax).getObjects(objects));
    EXPECT_EQ(objects.length(), 0u);

    // Components come back as the mesh path with its component.
    ASSERT_TRUE(parse("cmd pCylinder1.vtx[1:2]", status, syntax).getObjects(objects));
    MDagPath path;
    MObject component;
    ASSERT_TRUE(objects.getDagPath(0, path, component));
    // The vertex component resolves to the mesh shape, not to the pCylinder1 transform the name
    // used.
    EXPECT_EQ(path.node(), shape);
    EXPECT_TRUE(component.hasFn(MFn::kMeshVertComponent));
}

TEST_F(ArgDatabaseTest, FlagsAreFoundByEitherNameWithOrWithoutDash) {
    MStatus status;
    const MArgDatabase db = parse("cmd -int 5 -t x", status, testSyntax());
    ASSERT_TRUE(status);
    for (const char* name : {"-i", "i", "-int", "int"})
        EXPECT_TRUE(db.isFlagSet(name)) << name;
    // An unset flag answers false with success, an undefined name false with kInvalidParameter, so
    // the two can be told apart.
    EXPECT_FALSE(db.isFlagSet("-b", &status));
    EXPECT_TRUE(status);
    EXPECT_FALSE(db.isFlagSet("-undefined", &status));
    EXPECT_EQ(status, MS::kInvalidParameter);
    EXPECT_EQ(db.flagArgumentInt("int", 0), 5);
    // Counts the -int and -t uses: 2.
    EXPECT_EQ(db.numberOfFlagsUsed(), 2u);
}

TEST_F(ArgDatabaseTest, ValuesReadAsOtherKindsWhereTheyFit) {
    MStatus status;
    const MArgDatabase db = parse("cmd -i 3 -s 12 -d 0.5 -b on", status, testSyntax());
    ASSERT_TRUE(status);
    double number = 0.0;
    // An integer value reads as a double (3.0) and as its text ("3"); a numeric string reads as an
    // integer; a double does not, failing with the same text a parse would give.
    ASSERT_TRUE(db.getFlagArgument("-i", 0, number));
    EXPECT_EQ(number, 3.0);
    MString text;
    ASSERT_TRUE(db.getFlagArgument("-i", 0, text));
    EXPECT_EQ(text, "3");
    int integer = 0;
    ASSERT_TRUE(db.getFlagArgument("-s", 0, integer));
    EXPECT_EQ(integer, 12);
    EXPECT_EQ(db.getFlagArgument("-d", 0, integer).errorString(),
              "Invalid argument type for flag '-d': '0.5' is not an integer");
    // A boolean read as a string gives the word written, "on", not "1".
    EXPECT_EQ(db.getFlagArgument("-b", 0, text), MS::kSuccess);
    EXPECT_EQ(text, "on");
}

TEST_F(ArgDatabaseTest, ReadingWhatWasNotGivenFails) {
    MStatus status;
    const MArgDatabase db = parse("cmd -q -i -p 1 2 3", status, testSyntax());
    ASSERT_TRUE(status);
    // Starting at 7 shows that a failed read still writes 0 to its output.
    int value = 7;
    // Value numbers in error texts count from 1: index 0 is "value 1" and index 3 of -p is "value
    // 4".
    EXPECT_EQ(db.getFlagArgument("-i", 0, value).errorString(), "Flag '-i' has no value 1");
    EXPECT_EQ(value, 0);
    // A flag defined but absent from the line is "not set"; an undefined one gives only
    // kInvalidParameter.
    EXPECT_EQ(db.getFlagArgument("-d", 0, value).errorString(), "Flag '-d' is not set");
    EXPECT_EQ(db.getFlagArgument("-zz", 0, value), MS::kInvalidParameter);
    EXPECT_EQ(db.getFlagArgument("-p", 3, value).errorString(), "Flag '-p' has no value 4");
    EXPECT_EQ(db.flagArgumentDouble("-p", 2, &status), 3.0);
    EXPECT_TRUE(status);
}

TEST_F(ArgDatabaseTest, MultiUseFlagsGiveEachUseAndWhereItStands) {
    MStatus status;
    const MArgDatabase db = parse("cmd -t a -f -target b", status, testSyntax());
    ASSERT_TRUE(status);
    ASSERT_EQ(db.numberOfFlagUses("t"), 2u);
    unsigned int position = 0;
    ASSERT_TRUE(db.getFlagArgumentPosition("-t", 1, position));
    // Before the second use stand -t, a and -f, positions 0 to 2 of the argument list, so it is at
    // 3.
    EXPECT_EQ(position, 3u);
    MArgList values;
    ASSERT_TRUE(db.getFlagArgumentList("-target", 1, values));
    ASSERT_EQ(values.length(), 1u);
    EXPECT_EQ(values.asString(0), "b");
    // Use index 2 is past the two uses, so both the list and the position read fail.
    EXPECT_EQ(db.getFlagArgumentList("-t", 2, values), MS::kInvalidParameter);
    EXPECT_EQ(db.getFlagArgumentPosition("-t", 2, position), MS::kInvalidParameter);
    // Each use counts: two of -t plus -f make 3.
    EXPECT_EQ(db.numberOfFlagsUsed(), 3u);
}

TEST_F(ArgDatabaseTest, SelectionItemValuesAreLookedUp) {
    MStatus status;
    const MArgDatabase db = parse("cmd -si pCylinder1 -s ghost", status, testSyntax());
    ASSERT_TRUE(status);
    MSelectionList list;
    ASSERT_TRUE(db.getFlagArgument("-si", 0, list));
    EXPECT_EQ(list.length(), 1u);
    // A selection-item value is looked up into a one-item list; a string value read as a selection
    // list is looked up too and fails when nothing matches.
    EXPECT_EQ(db.getFlagArgument("-s", 0, list).errorString(), "No object matches name: ghost");
}

TEST_F(ArgDatabaseTest, CommandArgumentsComeBeforeObjects) {
    MSyntax syntax;
    syntax.addArg(MSyntax::kString);
    syntax.addArg(MSyntax::kUnsigned);
    syntax.addFlag("-n", "-name", MSyntax::kString);
    syntax.setObjectType(MSyntax::kStringObjects);
    MStatus status;
    // Non-flag words fill the declared arguments in order, -n consuming x between them: transform,
    // then 3; the word left over, rest, becomes an object.
    const MArgDatabase db = parse("cmd transform -n x 3 rest", status, syntax);
    ASSERT_TRUE(status) << status.errorString();
    EXPECT_EQ(db.commandArgumentString(0), "transform");
    unsigned int count = 0;
    ASSERT_TRUE(db.getCommandArgument(1, count));
    EXPECT_EQ(count, 3u);
    // Index 2 is past the two declared arguments, so the read gives 0 and kInvalidParameter.
    EXPECT_EQ(db.commandArgumentInt(2, &status), 0);
    EXPECT_EQ(status, MS::kInvalidParameter);
    MStringArray objects;
    db.getObjects(objects);
    ASSERT_EQ(objects.length(), 1u);
    EXPECT_EQ(objects[0], "rest");

    MSelectionList list;
    // Read as a scene item, the string argument is looked up, and no node is named transform.
    EXPECT_EQ(db.getCommandArgument(0, list).errorString(), "No object matches name: transform");

    parse("cmd transform", status, syntax);
    EXPECT_EQ(status.errorString(), "The command needs 2 arguments, 1 given");
    // "-4" is not taken as a flag here but reported as a bad unsigned for argument 2, counted from
    // 1.
    parse("cmd transform -4", status, syntax);
    EXPECT_EQ(status.errorString(),
              "Invalid argument type for command argument 2: '-4' is not an unsigned integer");
}

TEST_F(ArgDatabaseTest, CopiesAnswerLikeTheOriginal) {
    MStatus status;
    MArgDatabase copy;
    // A default-constructed database answers that no flag is set.
    EXPECT_FALSE(copy.isFlagSet("-i"));
    {
        const MArgDatabase db = parse("cmd -e -i 9 pCylinder1", status, testSyntax());
        // The original goes out of scope right after the assignment; the copy must still give
        // mode, values and objects.
        copy = db;
    }
    EXPECT_TRUE(copy.isEdit());
    EXPECT_EQ(copy.flagArgumentInt("-i", 0), 9);
    MSelectionList objects;
    ASSERT_TRUE(copy.getObjects(objects));
    EXPECT_EQ(objects.length(), 1u);
}

} // namespace
