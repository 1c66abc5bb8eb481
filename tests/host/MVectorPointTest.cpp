/*
 * Checks the double and float vector and point types: arithmetic, dot product through *, cross
 * product through ^, length, normalisation, angles, tolerance comparison, homogeneous forms and
 * stream output. Matrix products follow the row-vector convention, with translation in row 3, so a
 * point with w 1 moves and a vector or a point with w 0 does not. scaleThenTranslate supplies the
 * shared matrix. Float types are also checked for widening to and narrowing from the double types.
 */
#include <maya/MFloatMatrix.h>
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

constexpr double PI = 3.14159265358979323846;

// Row-vector convention: scale by 2, then translate by (10, 20, 30).
MMatrix scaleThenTranslate() {
    // Only the scale and translation entries are set. The point results keep w at 1 because the
    // default (3,3) entry is 1: (1, 2, 3, 1) gives (2+10, 4+20, 6+30, 1) = (12, 24, 36, 1).
    MMatrix m;
    m(0, 0) = m(1, 1) = m(2, 2) = 2.0;
    m(3, 0) = 10.0;
    m(3, 1) = 20.0;
    m(3, 2) = 30.0;
    return m;
}

// Between two vectors * is the dot product, 1*4 + 2*-5 + 3*6 = 12, and ^ is the cross product.
// Right-handedness puts x^y on +z and y^x on -z, and the cross is perpendicular to both inputs.
TEST(MVectorTest, ArithmeticDotAndCross) {
    const MVector a(1, 2, 3);
    const MVector b(4, -5, 6);
    EXPECT_EQ(a + b, MVector(5, -3, 9));
    EXPECT_EQ(a - b, MVector(-3, 7, -3));
    EXPECT_EQ(-a, MVector(-1, -2, -3));
    EXPECT_EQ(a * 2.0, MVector(2, 4, 6));
    EXPECT_EQ(2.0 * a, MVector(2, 4, 6));
    EXPECT_EQ(a / 2.0, MVector(0.5, 1, 1.5));
    EXPECT_EQ(a * b, 4.0 - 10.0 + 18.0);
    EXPECT_EQ(MVector::xAxis ^ MVector::yAxis, MVector::zAxis);
    EXPECT_EQ(MVector::yAxis ^ MVector::xAxis, MVector::zNegAxis);
    const MVector cross = a ^ b;
    EXPECT_NEAR(cross * a, 0.0, 1e-12);
    EXPECT_NEAR(cross * b, 0.0, 1e-12);

    // a+b-a gives back b, and *3 then /3 is exact for these small values, so == works without
    // tolerance.
    MVector c = a;
    c += b;
    c -= a;
    c *= 3.0;
    c /= 3.0;
    EXPECT_EQ(c, b);
}

// [] and () both reach a component, and [] also writes one; get copies all three out.
TEST(MVectorTest, IndexingReadsComponents) {
    MVector v(1, 2, 3);
    v[1] = 7;
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(v(1), 7.0);
    EXPECT_EQ(v[2], 3.0);
    double out[3];
    v.get(out);
    EXPECT_EQ(out[1], 7.0);
}

// A 3-4-5 vector has length exactly 5. Normalising the zero vector fails with kInvalidParameter
// and leaves it zero, and normal() of zero returns zero.
TEST(MVectorTest, LengthAndNormalization) {
    MVector v(3, 0, 4);
    EXPECT_EQ(v.length(), 5.0);
    EXPECT_TRUE(v.normal().isEquivalent(MVector(0.6, 0, 0.8)));
    EXPECT_EQ(v.normalize(), MS::kSuccess);
    EXPECT_NEAR(v.length(), 1.0, 1e-15);

    MVector zero;
    EXPECT_EQ(zero.normalize(), MS::kInvalidParameter);
    EXPECT_EQ(zero, MVector::zero);
    EXPECT_EQ(zero.normal(), MVector::zero);
}

// Parallel vectors give exactly 0, and so does any angle with the zero vector.
TEST(MVectorTest, AngleBetweenVectors) {
    EXPECT_NEAR(MVector::xAxis.angle(MVector::yAxis), PI / 2, 1e-12);
    EXPECT_NEAR(MVector::xAxis.angle(MVector::xNegAxis), PI, 1e-12);
    EXPECT_EQ(MVector(2, 2, 2).angle(MVector(1, 1, 1)), 0.0);
    EXPECT_EQ(MVector::zero.angle(MVector::xAxis), 0.0);
}

// The default tolerance lies between 1e-11 and 1e-9 per component, while == compares exactly. With
// tolerance 0.1, differences of 0.05 on x and y still count as equivalent.
TEST(MVectorTest, IsEquivalentUsesTheTolerancePerComponent) {
    const MVector v(1, 2, 3);
    EXPECT_TRUE(v.isEquivalent(MVector(1 + 1e-11, 2, 3)));
    EXPECT_FALSE(v.isEquivalent(MVector(1 + 1e-9, 2, 3)));
    EXPECT_TRUE(v.isEquivalent(MVector(1.05, 1.95, 3), 0.1));
    EXPECT_FALSE(v == MVector(1 + 1e-11, 2, 3));
}

// A vector ignores row 3, so (1, 2, 3) is only scaled, to (2, 4, 6). With row vectors, the x axis
// picks row 0 of rotateZ, (0, 1, 0), which is the y axis.
TEST(MVectorTest, MatrixProductIgnoresTranslation) {
    EXPECT_EQ(MVector(1, 2, 3) * scaleThenTranslate(), MVector(2, 4, 6));
    MVector v(1, 0, 0);
    MMatrix rotateZ;
    rotateZ(0, 0) = 0;
    rotateZ(0, 1) = 1;
    rotateZ(1, 0) = -1;
    rotateZ(1, 1) = 0;
    v *= rotateZ;
    EXPECT_EQ(v, MVector::yAxis);
}

// The default point is the origin with w 1, a two-argument point has z 0, and a point made from a
// vector gets w 1.
TEST(MPointTest, DefaultsToTheOriginWithUnitW) {
    const MPoint p;
    EXPECT_EQ(p, MPoint(0, 0, 0, 1));
    EXPECT_EQ(p, MPoint::origin);
    EXPECT_EQ(MPoint(1, 2).z, 0.0);
    EXPECT_EQ(MPoint(MVector(1, 2, 3)), MPoint(1, 2, 3, 1));
}

// Point plus or minus vector is a point, point minus point is a vector, and the distance is sqrt(9
// + 16) = 5. Multiplying by 2 scales x, y and z but leaves w at 1.
TEST(MPointTest, PointAndVectorArithmetic) {
    const MPoint p(1, 2, 3);
    const MVector offset(1, 1, 1);
    EXPECT_EQ(p + offset, MPoint(2, 3, 4));
    EXPECT_EQ(p - offset, MPoint(0, 1, 2));
    const MVector between = MPoint(4, 6, 3) - p;
    EXPECT_EQ(between, MVector(3, 4, 0));
    EXPECT_EQ(p.distanceTo(MPoint(4, 6, 3)), 5.0);
    EXPECT_EQ(p * 2.0, MPoint(2, 4, 6, 1));
    MPoint q = p;
    q += offset;
    q -= offset * 2.0;
    EXPECT_EQ(q, MPoint(0, 1, 2));
}

// (1, 1, 1) becomes (2+10, 2+20, 2+30) = (12, 22, 32). With w 0 the translation row is multiplied
// by zero, so the point is only scaled.
TEST(MPointTest, MatrixProductAppliesTranslationRow) {
    EXPECT_EQ(MPoint(1, 2, 3) * scaleThenTranslate(), MPoint(12, 24, 36, 1));
    // A point at infinity is a direction: translation does not reach it.
    EXPECT_EQ(MPoint(1, 2, 3, 0) * scaleThenTranslate(), MPoint(2, 4, 6, 0));
    MPoint p(1, 1, 1);
    p *= scaleThenTranslate();
    EXPECT_EQ(p, MPoint(12, 22, 32));
}

// cartesianize divides all four values by w, giving (1, 2, 3, 1). rationalize divides only x, y
// and z, keeping w at 2, and homogenize multiplies them by w. With w 0, cartesianize changes
// nothing. distanceTo uses the Cartesian (1, 2, 3), so the distance to (1, 2, 0) is 3.
// isEquivalent also compares w.
TEST(MPointTest, HomogeneousForms) {
    MPoint p(2, 4, 6, 2);
    EXPECT_EQ(MPoint(p).cartesianize(), MPoint(1, 2, 3, 1));
    EXPECT_EQ(MPoint(p).rationalize(), MPoint(1, 2, 3, 2));
    EXPECT_EQ(MPoint(1, 2, 3, 2).homogenize(), MPoint(2, 4, 6, 2));
    EXPECT_EQ(MPoint(1, 2, 3, 0).cartesianize(), MPoint(1, 2, 3, 0));
    EXPECT_EQ(p.distanceTo(MPoint(1, 2, 0)), 3.0);
    EXPECT_TRUE(p.isEquivalent(MPoint(2, 4, 6, 2 + 1e-11)));
    EXPECT_FALSE(p.isEquivalent(MPoint(2, 4, 6, 2.1)));
}

// Widening to double is exact, and narrowing 0.1 gives the float nearest 0.1. setCast copies w = 4
// without dividing by it. The matrix is the default with 1 added at (3,0), so the point's x moves
// from 1.5 to 2.5.
TEST(MFloatPointTest, ConversionsAndArithmetic) {
    const MFloatPoint p(1.5F, 2.0F, -3.0F);
    const MPoint widened = p;
    EXPECT_EQ(widened, MPoint(1.5, 2.0, -3.0));
    EXPECT_EQ(MFloatPoint(MPoint(0.1, 0, 0)).x, 0.1F);
    MFloatPoint cast;
    cast.setCast(MPoint(1, 2, 3, 4));
    EXPECT_EQ(cast, MFloatPoint(1, 2, 3, 4));
    EXPECT_EQ(p + MFloatVector(1, 1, 1), MFloatPoint(2.5F, 3, -2));
    EXPECT_EQ(MFloatPoint(4, 6, -3) - p, MFloatVector(2.5F, 4, 0));
    MFloatMatrix m;
    m(3, 0) = 1.0F;
    EXPECT_EQ(p * m, MFloatPoint(2.5F, 2, -3));
    EXPECT_EQ(MFloatPoint(0, 0, 0).distanceTo(MFloatPoint(3, 4, 0)), 5.0F);
    EXPECT_EQ(MFloatPoint(2, 4, 6, 2).cartesianize(), MFloatPoint(1, 2, 3));
}

// The dot product with (1, 1, 1) sums the components, 3+0+4 = 7. The translation at (3,2) leaves a
// vector unchanged, and normalising zero fails as with MVector.
TEST(MFloatVectorTest, ConversionsAndArithmetic) {
    const MFloatVector v(3, 0, 4);
    const MVector widened = v;
    EXPECT_EQ(widened, MVector(3, 0, 4));
    EXPECT_EQ(v.length(), 5.0F);
    EXPECT_TRUE(v.normal().isEquivalent(MFloatVector(0.6F, 0, 0.8F)));
    EXPECT_EQ(MFloatVector::xAxis ^ MFloatVector::yAxis, MFloatVector::zAxis);
    EXPECT_EQ(v * MFloatVector(1, 1, 1), 7.0F);
    EXPECT_EQ(MFloatVector(MVector(1, 2, 3)), MFloatVector(1, 2, 3));
    MFloatMatrix m;
    m(3, 2) = 100.0F;
    EXPECT_EQ(v * m, v);
    MFloatVector zero;
    EXPECT_EQ(zero.normalize(), MS::kInvalidParameter);
    EXPECT_NEAR(MFloatVector::xAxis.angle(MFloatVector::yAxis), PI / 2, 1e-6);
}

// Vectors print three components and points four, w included.
TEST(MVectorPointTest, StreamsPrintComponents) {
    std::ostringstream out;
    out << MVector(1, 2, 3) << ' ' << MPoint(1, 2, 3) << ' ' << MFloatVector(1, 0, 0) << ' '
        << MFloatPoint(0, 0, 1);
    EXPECT_EQ(out.str(), "[1, 2, 3] [1, 2, 3, 1] [1, 0, 0] [0, 0, 1, 1]");
}

} // namespace
