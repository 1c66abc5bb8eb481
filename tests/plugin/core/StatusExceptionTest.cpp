/*
 * Tests check that a failed Maya status becomes a StatusException carrying both the message and
 * the MStatus code. It can be raised by throwStatusException or by the CHECK_STATUS macro, and it
 * can be caught as a std::runtime_error. They also check that VardelGlobal maps axis indices 0 to
 * 2 to the texts "x", "y" and "z" and back, and maps everything else to undefined.
 */
#include "core/StatusException.h"
#include "core/VardelGlobal.h"
#include "core/statusChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StatusException, CarriesTheStatusAndTheMessage) {
    try {
        throwStatusException("could not read mesh", MS::kInvalidParameter);
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "could not read mesh");
        // The handler catches the base class, so the cast confirms that the thrown object is a
        // StatusException and not some other runtime_error.
        const auto* status = dynamic_cast<const StatusException*>(&e);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->getStatus(), MS::kInvalidParameter);
        EXPECT_EQ(status->getMessage(), MString("could not read mesh"));
    }
}

TEST(StatusException, CheckStatusThrowsOnlyOnFailureAndEvaluatesTheStatusOnce) {
    int calls = 0;
    auto succeed = [&calls] {
        ++calls;
        return MStatus(MS::kSuccess);
    };
    // The counter shows that CHECK_STATUS evaluates its status expression exactly once, so an
    // expression with side effects is not run a second time for the check.
    EXPECT_NO_THROW(CHECK_STATUS("unused", succeed()));
    EXPECT_EQ(calls, 1);

    try {
        CHECK_STATUS("failed to create plugin", MStatus(MS::kFailure));
        FAIL() << "nothing thrown";
    } catch (const StatusException& e) {
        EXPECT_STREQ(e.what(), "failed to create plugin");
        EXPECT_EQ(e.getStatus(), MS::kFailure);
    }
}

TEST(VardelGlobal, AxisTextsRoundTripAndAnythingElseIsUndefined) {
    const char* texts[] = {"x", "y", "z"};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_STREQ(VardelGlobal::axisToString(axis), texts[axis]);
        EXPECT_EQ(VardelGlobal::stringToAxis(std::string(texts[axis])), axis);
        EXPECT_EQ(VardelGlobal::stringToAxis(MString(texts[axis])), axis);
    }
    // Negative indices and indices past 2 all give the text "undefined".
    for (int axis : {-1, 3, 4, 100})
        EXPECT_STREQ(VardelGlobal::axisToString(axis), "undefined") << axis;
    // Text matching is exact and case-sensitive. Uppercase, empty, padded and longer texts, and
    // "undefined" itself, all give AXIS_UNDEFINED.
    for (const char* text : {"X", "", "xy", " x", "undefined", "w"})
        EXPECT_EQ(VardelGlobal::stringToAxis(std::string(text)), VardelGlobal::AXIS_UNDEFINED)
            << text;
}

} // namespace
