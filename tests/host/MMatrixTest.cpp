/*
 * Builds matrices in the row-vector form, where points multiply on the left and translation sits
 * in the fourth row. The tests check the identity default, inversion and singular handling,
 * multiplication order, determinants, transpose and elementwise operators, tolerance in
 * equivalence, raw array access, the float matrix against the double one, and streaming. general()
 * gives a dense matrix so that inversion errors cannot hide behind zeros and ones.
 */
#include <maya/MFloatMatrix.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

MMatrix translation(double x, double y, double z) {
    MMatrix m;
    // Row 3 holds the translation because MPoint * m treats the point as a row vector.
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

MMatrix rotationZ(double radians) {
    MMatrix m;
    // A rotation about z in row form, which maps the x axis to (cos, sin, 0).
    m(0, 0) = std::cos(radians);
    m(0, 1) = std::sin(radians);
    m(1, 0) = -std::sin(radians);
    m(1, 1) = std::cos(radians);
    return m;
}

MMatrix scale(double x, double y, double z) {
    MMatrix m;
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

// A general transform with a shear and a projective column, so that no element of the
// inverse is trivially 0 or 1.
MMatrix general() {
    const double values[4][4] = {
        {2.0, 0.5, -1.0, 0.1}, {0.3, 1.5, 0.7, 0.0}, {-0.4, 0.2, 3.0, 0.05}, {5.0, -2.0, 1.0, 1.0}};
    return MMatrix(values);
}

TEST(MMatrixTest, DefaultIsIdentity) {
    const MMatrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m(r, c), r == c ? 1.0 : 0.0);
    EXPECT_EQ(m, MMatrix::identity);
    MMatrix changed = general();
    EXPECT_EQ(changed.setToIdentity(), MMatrix::identity);
}

TEST(MMatrixTest, InverseTimesMatrixIsIdentity) {
    const MMatrix cases[] = {general(), translation(1, -2, 3), rotationZ(0.7),
                             scale(1e-3, 2, 1e3) * rotationZ(-1.2) * translation(4, 5, 6)};
    for (const MMatrix& m : cases) {
        EXPECT_FALSE(m.isSingular()) << m;
        EXPECT_TRUE((m.inverse() * m).isEquivalent(MMatrix::identity, 1e-12)) << m;
        EXPECT_TRUE((m * m.inverse()).isEquivalent(MMatrix::identity, 1e-12)) << m;
    }
    EXPECT_TRUE(translation(1, 2, 3).inverse().isEquivalent(translation(-1, -2, -3)));
}

TEST(MMatrixTest, SingularMatricesAreReportedAndInvertToIdentity) {
    // Three singular kinds: a zero z scale, the all-zero matrix, and row 2 set to twice row 1.
    MMatrix flat = scale(1, 1, 0);
    MMatrix zero = flat * 0.0;
    MMatrix dependentRows = general();
    for (int c = 0; c < 4; ++c)
        dependentRows(2, c) = 2.0 * dependentRows(1, c);
    for (const MMatrix& m : {flat, zero, dependentRows}) {
        EXPECT_TRUE(m.isSingular()) << m;
        // A singular matrix inverts to the identity instead of failing.
        EXPECT_EQ(m.inverse(), MMatrix::identity) << m;
    }
    // This uniform scale has a determinant of 1e-15, yet it must not be reported singular.
    EXPECT_FALSE(scale(1e-5, 1e-5, 1e-5).isSingular());
}

TEST(MMatrixTest, ProductAppliesLeftOperandFirst) {
    // Trace: (1,1,1) scaled by 2 gives (2,2,2), then moving x by 1 gives (3,2,2). In the reversed
    // order, (2,1,1) scaled gives (4,2,2).
    const MMatrix m = scale(2, 2, 2) * translation(1, 0, 0);
    EXPECT_EQ(MPoint(1, 1, 1) * m, MPoint(3, 2, 2));
    const MMatrix n = translation(1, 0, 0) * scale(2, 2, 2);
    EXPECT_EQ(MPoint(1, 1, 1) * n, MPoint(4, 2, 2));
    EXPECT_EQ(MPoint(1, 1, 1) * m, (MPoint(1, 1, 1) * scale(2, 2, 2)) * translation(1, 0, 0));

    MMatrix accumulated = scale(2, 2, 2);
    // *= multiplies on the right, the same as m = m * rhs.
    accumulated *= translation(1, 0, 0);
    EXPECT_EQ(accumulated, m);
    MMatrix product;
    EXPECT_EQ(product.setToProduct(scale(2, 2, 2), translation(1, 0, 0)), m);
}

TEST(MMatrixTest, DeterminantsTransposeAndElementwiseOperators) {
    EXPECT_NEAR(scale(2, 3, 4).det4x4(), 24.0, 1e-12);
    EXPECT_NEAR(rotationZ(0.3).det4x4(), 1.0, 1e-12);
    // det3x3 uses only the upper 3x3 block, so the translation row drops out: 2 * 3 * 4 = 24.
    EXPECT_NEAR((translation(7, 8, 9) * scale(2, 3, 4)).det3x3(), 24.0, 1e-12);
    EXPECT_NEAR(general().det4x4() * general().inverse().det4x4(), 1.0, 1e-12);

    const MMatrix t = general().transpose();
    EXPECT_EQ(t(0, 3), general()(3, 0));
    EXPECT_EQ(t.transpose(), general());

    EXPECT_EQ((general() + general())(3, 0), 10.0);
    // Multiplying the identity by 0.0 gives the zero matrix to compare with.
    EXPECT_EQ((general() - general()), MMatrix::identity * 0.0);
    // general()(0,1) is 0.5, so the doubled value is 1.0.
    EXPECT_EQ((2.0 * general())(0, 1), 1.0);
    MMatrix m = general();
    m += general();
    m -= general();
    EXPECT_EQ(m, general());
}

TEST(MMatrixTest, EquivalenceAndRawAccess) {
    MMatrix m = general();
    // A 1e-11 change breaks exact equality. It passes the default equivalence tolerance but fails
    // 1e-12.
    m(2, 3) += 1e-11;
    EXPECT_NE(m, general());
    EXPECT_TRUE(m.isEquivalent(general()));
    EXPECT_FALSE(m.isEquivalent(general(), 1e-12));

    double raw[4][4];
    general().get(raw);
    EXPECT_EQ(raw[3][0], 5.0);
    float rawFloat[4][4];
    general().get(rawFloat);
    EXPECT_EQ(rawFloat[0][1], 0.5F);
    // 0.5 is exact in float, so the narrowing and widening round trip is exact here.
    EXPECT_EQ(MMatrix(rawFloat)(0, 1), 0.5);
}

TEST(MFloatMatrixTest, MatchesTheDoubleMatrixWithinFloatPrecision) {
    float values[4][4];
    general().get(values);
    const MFloatMatrix f(values);
    EXPECT_TRUE((f.inverse() * f).isEquivalent(MFloatMatrix::identity));
    EXPECT_NEAR(f.det4x4(), general().det4x4(), 1e-5);
    EXPECT_NEAR(f.det3x3(), general().det3x3(), 1e-5);
    EXPECT_EQ(f.transpose()(1, 0), f(0, 1));
    EXPECT_TRUE(MFloatMatrix(f * 0.0F).isSingular());
    EXPECT_EQ(MFloatMatrix(f * 0.0F).inverse(), MFloatMatrix::identity);

    double widened[4][4];
    f.get(widened);
    // Values narrowed to float and widened back agree with the original within 1e-6.
    EXPECT_TRUE(MMatrix(widened).isEquivalent(general(), 1e-6));
    MFloatMatrix sum = f + f;
    sum -= f;
    sum *= 2.0F;
    EXPECT_EQ(sum, 2.0F * f);
    MFloatMatrix product;
    // A default MFloatMatrix is the identity, so the product returns f.
    EXPECT_EQ(product.setToProduct(f, MFloatMatrix()), f);
}

TEST(MMatrixTest, StreamsRows) {
    std::ostringstream out;
    out << MMatrix();
    // Rows are bracketed and whole values print without decimals.
    EXPECT_EQ(out.str(), "[[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]");
}

} // namespace
