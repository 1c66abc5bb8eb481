/*
 * Checks that each status code maps to a standard text of the form "(code): description".
 * Conversion to bool is true only for success, and error() is the opposite. Text given by the
 * caller replaces the standard one unless it is empty. Copies keep their own text, and equality
 * looks at codes only. perror writes "prefix: text" plus a newline to stderr, and streaming writes
 * the text alone.
 */
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct StandardTextCase {
    MS::MStatusCode code;
    const char* text;
};

TEST(MStatusTest, EveryCodeHasItsStandardText) {
    const StandardTextCase cases[] = {
        {MS::kSuccess, "(kSuccess): No error"},
        {MS::kFailure, "(kFailure): Unexpected internal failure"},
        {MS::kInsufficientMemory, "(kInsufficientMemory): Insufficient memory"},
        {MS::kInvalidParameter, "(kInvalidParameter): Invalid parameter"},
        {MS::kLicenseFailure, "(kLicenseFailure): License failure"},
        {MS::kUnknownParameter, "(kUnknownParameter): Unknown parameter"},
        {MS::kNotImplemented, "(kNotImplemented): Not implemented"},
        {MS::kNotFound, "(kNotFound): Not found"},
        {MS::kEndOfFile, "(kEndOfFile): End of file"},
    };
    for (const StandardTextCase& c : cases) {
        const MStatus status(c.code);
        EXPECT_EQ(status.errorString(), c.text);
        EXPECT_EQ(status.error(), c.code != MS::kSuccess);
        EXPECT_EQ(static_cast<bool>(status), c.code == MS::kSuccess);
        EXPECT_EQ(status.statusCode(), c.code);
    }
}

TEST(MStatusTest, DefaultIsSuccessAndClearRestoresIt) {
    MStatus status;
    EXPECT_EQ(status, MS::kSuccess);
    status = MStatus(MS::kFailure, "broken");
    // clear resets the code and drops the custom text, so the standard success text returns.
    status.clear();
    EXPECT_EQ(status, MStatus::kSuccess);
    EXPECT_EQ(status.errorString(), "(kSuccess): No error");
}

TEST(MStatusTest, OwnTextReplacesTheStandardOneAndEmptyTextDoesNot) {
    EXPECT_EQ(MStatus(MS::kNotFound, "no such layer").errorString(), "no such layer");
    // Empty own text falls back to the standard text.
    EXPECT_EQ(MStatus(MS::kNotFound, "").errorString(), "(kNotFound): Not found");
}

TEST(MStatusTest, CopiesOwnTheirTextIndependently) {
    MStatus original(MS::kInvalidParameter, "bad flag");
    MStatus copy(original);
    MStatus assigned;
    assigned = original;
    original = MStatus(MS::kFailure, "other");
    EXPECT_EQ(copy.errorString(), "bad flag");
    EXPECT_EQ(copy, MS::kInvalidParameter);
    EXPECT_EQ(assigned.errorString(), "bad flag");

    MStatus& self = assigned;
    // Assigning a status to itself must keep its text.
    assigned = self;
    EXPECT_EQ(assigned.errorString(), "bad flag");
}

TEST(MStatusTest, EqualityComparesCodesOnly) {
    EXPECT_EQ(MStatus(MS::kFailure, "a"), MStatus(MS::kFailure, "b"));
    EXPECT_NE(MStatus(MS::kFailure), MStatus(MS::kNotFound));
    EXPECT_NE(MStatus(MS::kFailure), MS::kSuccess);
}

TEST(MStatusTest, PerrorAndStreamWriteTheText) {
    testing::internal::CaptureStderr();
    MStatus(MS::kNotFound).perror("lookup");
    MStatus(MS::kFailure, "custom").perror(MString(""));
    // An empty MString prefix and a null char pointer both print the text with no prefix and no ":
    // ".
    MStatus().perror(static_cast<const char*>(nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "lookup: (kNotFound): Not found\ncustom\n(kSuccess): No error\n");

    std::ostringstream out;
    out << MStatus(MS::kEndOfFile);
    EXPECT_EQ(out.str(), "(kEndOfFile): End of file");
}

} // namespace
