/*
 * Runs one set of typed tests over nine array classes. Values gives three distinct elements per
 * type, and the fixture copies an array into a std::vector through begin and end so whole contents
 * compare in one check. Separate tests then cover MStringArray lookup and streaming, the component
 * overloads of the point arrays, and raw component output of the vector arrays.
 */
#include <maya/MDoubleArray.h>
#include <maya/MFloatArray.h>
#include <maya/MFloatPointArray.h>
#include <maya/MFloatVectorArray.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>
#include <maya/MStringArray.h>
#include <maya/MUintArray.h>
#include <maya/MVectorArray.h>

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Three distinct element values per array type, so that order mistakes show.
template <typename Array>
struct Values;
template <>
struct Values<MDoubleArray> {
    static std::vector<double> get() { return {1.5, -2.0, 3.25}; }
};
template <>
struct Values<MFloatArray> {
    static std::vector<float> get() { return {1.5F, -2.0F, 3.25F}; }
};
template <>
struct Values<MIntArray> {
    static std::vector<int> get() { return {7, -1, 42}; }
};
template <>
struct Values<MUintArray> {
    // 4000000000 is beyond the int range, so storing elements as signed int would show.
    static std::vector<unsigned int> get() { return {7u, 0u, 4000000000u}; }
};
template <>
struct Values<MStringArray> {
    // Includes an empty string so it is handled like any other element.
    static std::vector<MString> get() { return {"a", "bb", ""}; }
};
template <>
struct Values<MPointArray> {
    // The middle point has w = 0 rather than the default 1, so a lost w would show.
    static std::vector<MPoint> get() { return {{1, 2, 3}, {0, 0, 0, 0}, {-1, 5, 2}}; }
};
template <>
struct Values<MFloatPointArray> {
    static std::vector<MFloatPoint> get() { return {{1, 2, 3}, {0, 0, 0, 0}, {-1, 5, 2}}; }
};
template <>
struct Values<MVectorArray> {
    static std::vector<MVector> get() { return {{1, 0, 0}, {0, 2, 0}, {3, 4, 5}}; }
};
template <>
struct Values<MFloatVectorArray> {
    static std::vector<MFloatVector> get() { return {{1, 0, 0}, {0, 2, 0}, {3, 4, 5}}; }
};

template <typename Array>
class MArraysTest : public testing::Test {
protected:
    using Element = typename decltype(Values<Array>::get())::value_type;

    static std::vector<Element> contents(const Array& array) {
        return std::vector<Element>(array.begin(), array.end());
    }

    const std::vector<Element> v = Values<Array>::get();
};

using ArrayTypes = testing::Types<MDoubleArray, MFloatArray, MIntArray, MUintArray, MStringArray,
                                  MPointArray, MFloatPointArray, MVectorArray, MFloatVectorArray>;
TYPED_TEST_SUITE(MArraysTest, ArrayTypes);

TYPED_TEST(MArraysTest, AppendInsertRemoveKeepOrder) {
    const auto& v = this->v;
    TypeParam array;
    EXPECT_EQ(array.length(), 0u);
    array.append(v[0]);
    array.append(v[2]);
    // insert takes the value and then the index, and places the value before the element at that
    // index: [v0, v2] becomes [v0, v1, v2].
    array.insert(v[1], 1);
    EXPECT_EQ(this->contents(array), v);
    // Trace: inserting at 0 gives [v2, v0, v1, v2], and removing index 3 drops the last element.
    array.insert(v[2], 0);
    array.remove(3);
    EXPECT_EQ(this->contents(array),
              (std::vector<typename TestFixture::Element>{v[2], v[0], v[1]}));
    // Removing index 0 gives [v0, v1], and setting index 1 replaces v1 with v2.
    array.remove(0);
    array.set(v[2], 1);
    EXPECT_EQ(this->contents(array), (std::vector<typename TestFixture::Element>{v[0], v[2]}));
    array.clear();
    EXPECT_EQ(array.length(), 0u);
}

TYPED_TEST(MArraysTest, ConstructionAndSetLengthFillWithTheGivenOrDefaultValue) {
    const auto& v = this->v;
    using Element = typename TestFixture::Element;
    TypeParam filled(2, v[1]);
    EXPECT_EQ(this->contents(filled), (std::vector<Element>{v[1], v[1]}));
    // Growing fills new slots with a default Element. Shrinking to 1 keeps only the first element.
    filled.setLength(4);
    EXPECT_EQ(filled[3], Element());
    filled.setLength(1);
    EXPECT_EQ(this->contents(filled), std::vector<Element>{v[1]});

    // Builds from a pointer and a count. get then writes length() elements into the caller's
    // buffer.
    TypeParam fromRaw(v.data(), 3);
    EXPECT_EQ(this->contents(fromRaw), v);
    std::vector<Element> out(3);
    fromRaw.get(out.data());
    EXPECT_EQ(out, v);
}

TYPED_TEST(MArraysTest, CopiesAreIndependent) {
    const auto& v = this->v;
    TypeParam original(v.data(), 3);
    TypeParam copied;
    // Makes one copy with copy() and one with the copy constructor. Writing original[0] afterwards
    // must change neither copy.
    copied.copy(original);
    TypeParam constructed(original);
    EXPECT_TRUE(copied == original);
    original[0] = v[2];
    EXPECT_TRUE(copied != original);
    EXPECT_EQ(this->contents(copied), v);
    EXPECT_EQ(this->contents(constructed), v);
}

TEST(MStringArrayTest, IndexOfFindsTheFirstEqualElement) {
    const MString names[] = {"joint1", "joint2", "joint1"};
    const MStringArray array(names, 3);
    // indexOf returns the first exact match and -1 when there is none. "joint" is only a prefix,
    // so it is not found.
    EXPECT_EQ(array.indexOf("joint1"), 0);
    EXPECT_EQ(array.indexOf("joint2"), 1);
    EXPECT_EQ(array.indexOf("joint"), -1);
    EXPECT_EQ(MStringArray().indexOf(""), -1);

    std::ostringstream out;
    out << array;
    // Elements are streamed joined by ", " with no brackets.
    EXPECT_EQ(out.str(), "joint1, joint2, joint1");
}

TEST(MPointArrayTest, ComponentOverloadsDefaultToAnOrdinaryPoint) {
    MPointArray points(1);
    EXPECT_EQ(points[0], MPoint(0, 0, 0, 1));
    // append(1.0, 2.0) defaults z to 0 and w to 1, and appending an MVector also gives w = 1. set
    // with four components writes w = 2.
    points.append(1.0, 2.0);
    points.append(MVector(4, 5, 6));
    points.set(0, 7.0, 8.0, 9.0, 2.0);
    double raw[3][4];
    points.get(raw);
    const double expected[3][4] = {{7, 8, 9, 2}, {1, 2, 0, 1}, {4, 5, 6, 1}};
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(raw[i][c], expected[i][c]) << i << ',' << c;

    MFloatPointArray floatPoints;
    floatPoints.append(1.0F, 2.0F, 3.0F);
    // Setting two components replaces the whole point, so z becomes 0 rather than keeping 3.
    floatPoints.set(0, 4.0F, 5.0F);
    EXPECT_EQ(floatPoints[0], MFloatPoint(4, 5, 0, 1));
}

TEST(MVectorArrayTest, GetWritesComponentTriples) {
    MVectorArray vectors;
    vectors.append(MVector(1, 2, 3));
    vectors.append(MVector::zAxis);
    double raw[2][3];
    vectors.get(raw);
    EXPECT_EQ(raw[0][2], 3.0);
    // zAxis is (0, 0, 1), so its third component is 1.
    EXPECT_EQ(raw[1][2], 1.0);

    MFloatVectorArray floatVectors(2, MFloatVector::one);
    float rawFloat[2][3];
    floatVectors.get(rawFloat);
    EXPECT_EQ(rawFloat[1][0], 1.0F);
}

} // namespace
