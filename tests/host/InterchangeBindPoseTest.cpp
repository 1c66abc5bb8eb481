// The choice of a skinned mesh's bind: the bones' K = offset * world when they agree, else the
// mesh node's world matrix, flagged as posed.

#include "interchange/chooseBindPose.h"

#include <gtest/gtest.h>

using namespace host_interchange;

namespace {

MMatrix translation(double x, double y, double z, double scale = 1.0) {
    MMatrix m;
    m(0, 0) = m(1, 1) = m(2, 2) = scale;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

} // namespace

TEST(InterchangeBindPose, Choices) {
    const MMatrix node = translation(7, 8, 9);
    const MMatrix k = translation(1, 2, 3, 100);
    MMatrix nearK = k;
    nearK(3, 1) += 9e-3; // within 1e-4 of a matrix whose elements reach 100
    MMatrix farK = k;
    farK(3, 1) += 0.05;
    struct Case {
        const char* name;
        std::vector<MMatrix> ks;
        MMatrix expected;
        bool posed;
    } cases[] = {
        {"no bone with a node: the node's world", {}, node, false},
        {"one bone: its K", {k}, k, false},
        {"agreeing K, scaled by 100, within the relative tolerance", {k, nearK, k}, k, false},
        {"disagreeing K: posed, the node's world", {k, farK}, node, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BindPoseChoice choice = chooseBindPose(c.ks, node);
        EXPECT_EQ(choice.posed, c.posed);
        EXPECT_TRUE(choice.meshWorld == c.expected);
    }
}

TEST(InterchangeBindPose, AgreementIsRelativeToTheMatrixScale) {
    const MMatrix unit = translation(0, 0, 0);
    MMatrix off = unit;
    off(3, 0) = 2e-4;
    EXPECT_FALSE(matricesAgree(unit, off, 1e-4));
    off(3, 0) = 5e-5;
    EXPECT_TRUE(matricesAgree(unit, off, 1e-4));
    MMatrix notANumber = unit;
    notANumber(0, 0) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(matricesAgree(unit, notANumber, 1e-4));
}
