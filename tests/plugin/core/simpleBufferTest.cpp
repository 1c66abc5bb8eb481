/*
 * Checks SimpleBuffer<T>, an owning array with a size. The default and zero-size states hold a
 * null array, resize keeps the array only when the size is unchanged, and copyFrom, set and copyTo
 * move elements in and out. Moves hand the array over and leave the source empty. Elements may be
 * floats, pointers or small std::array records. With VRDL2_ASSERTIONS defined, out-of-range
 * offsets, a null source with a nonzero count and copyTo from an empty buffer end the process with
 * the assertion's text.
 */
#include "core/simpleBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>

namespace {

SimpleBuffer<int> makeSequence(std::uint64_t count) {
    // Element i holds i * 10, so makeSequence(4) gives 0, 10, 20, 30.
    SimpleBuffer<int> buffer(count);
    for (std::uint64_t i = 0; i < count; ++i)
        buffer.set(i, static_cast<int>(i * 10));
    return buffer;
}

TEST(SimpleBuffer, StartsEmpty) {
    SimpleBuffer<float> buffer;
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.size, 0u);
    EXPECT_EQ(buffer.get(), nullptr);
    EXPECT_EQ(buffer.getEnd(), nullptr);
}

TEST(SimpleBuffer, ResizeToCurrentSizeKeepsContents) {
    SimpleBuffer<int> buffer = makeSequence(4);
    const int* before = buffer.get();
    // At the same size, the array pointer and the 30 at index 3 both remain.
    buffer.resize(4);
    EXPECT_EQ(buffer.get(), before);
    EXPECT_EQ(*buffer.get(3), 30);
}

TEST(SimpleBuffer, ResizeToOtherSizeGivesFreshStorage) {
    SimpleBuffer<int> buffer = makeSequence(4);
    const int* before = buffer.get();
    buffer.resize(6);
    // Only the new pointer is checked; the contents after a size change are not.
    EXPECT_NE(buffer.get(), before);
    EXPECT_EQ(buffer.size, 6u);
    EXPECT_EQ(buffer.getEnd(), buffer.get() + 6);
    EXPECT_FALSE(buffer.empty());
}

TEST(SimpleBuffer, ResizeToZeroAndReleaseFreeTheArray) {
    SimpleBuffer<int> buffer = makeSequence(3);
    buffer.resize(0);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.get(), nullptr);
    EXPECT_EQ(buffer.getEnd(), nullptr);

    // Move-assigned from a fresh buffer so that release has an array to free.
    buffer = makeSequence(3);
    buffer.release();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.size, 0u);
}

TEST(SimpleBuffer, CopyFromWithZeroCountAcceptsNullSource) {
    SimpleBuffer<int> buffer = makeSequence(2);
    // The arguments are source, offset and count: a zero count is accepted even with offset 5 past
    // the 2-element end, and the existing 10 at index 1 stays.
    buffer.copyFrom(nullptr, 5, 0);
    EXPECT_EQ(*buffer.get(1), 10);

    SimpleBuffer<int> empty;
    empty.copyFrom(nullptr, 0, 0);
    EXPECT_TRUE(empty.empty());
}

TEST(SimpleBuffer, CopyFromWritesAtOffset) {
    SimpleBuffer<int> buffer(5);
    buffer.setValues(-1);
    const int source[] = {7, 8};
    // Offset 2 with count 2 writes indexes 2 and 3 only.
    buffer.copyFrom(source, 2, 2);
    const std::array<int, 5> expected = {-1, -1, 7, 8, -1};
    for (std::uint64_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(*buffer.get(i), expected[i]) << i;
}

TEST(SimpleBuffer, SetCopiesRawArrayAndOtherBuffer) {
    const float source[] = {1.5f, 2.5f, 3.5f};
    SimpleBuffer<float> buffer;
    buffer.set(source, 3);
    ASSERT_EQ(buffer.size, 3u);
    EXPECT_EQ(*buffer.get(2), 3.5f);

    SimpleBuffer<float> copy(10);
    // set takes the other buffer's size, 3, and replaces the 10-element array with one of its own.
    copy.set(buffer);
    ASSERT_EQ(copy.size, 3u);
    EXPECT_NE(copy.get(), buffer.get());
    EXPECT_EQ(*copy.get(0), 1.5f);

    SimpleBuffer<float> empty;
    copy.set(empty);
    EXPECT_TRUE(copy.empty());
}

TEST(SimpleBuffer, CopyToWritesEveryElement) {
    SimpleBuffer<int> buffer = makeSequence(3);
    int destination[4] = {-1, -1, -1, -1};
    // copyTo writes the buffer's 3 elements; the destination's fourth element stays -1.
    buffer.copyTo(destination);
    EXPECT_EQ(destination[0], 0);
    EXPECT_EQ(destination[2], 20);
    EXPECT_EQ(destination[3], -1);
}

TEST(SimpleBuffer, MoveTransfersOwnership) {
    SimpleBuffer<int> source = makeSequence(3);
    const int* array = source.get();

    SimpleBuffer<int> constructed(std::move(source));
    EXPECT_EQ(constructed.get(), array);
    EXPECT_EQ(constructed.size, 3u);
    // The moved-from buffer must be empty, with a null end.
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.getEnd(), nullptr);

    SimpleBuffer<int> assigned = makeSequence(1);
    // The 1-element array assigned held before is replaced by the moved one.
    assigned = std::move(constructed);
    EXPECT_EQ(assigned.get(), array);
    EXPECT_EQ(assigned.getEnd(), array + 3);
    EXPECT_TRUE(constructed.empty());
}

TEST(SimpleBuffer, HoldsPointersAndSmallRecords) {
    float a = 1.0f;
    SimpleBuffer<float*> pointers(2);
    pointers.setValues(&a);
    EXPECT_EQ(*pointers.get(1), &a);

    SimpleBuffer<std::array<float, 3>> triples(2);
    triples.set(1, {1.0f, 2.0f, 3.0f});
    EXPECT_EQ((*triples.get(1))[2], 3.0f);
}

#ifdef VRDL2_ASSERTIONS
TEST(SimpleBufferDeathTest, ContractChecks) {
    SimpleBuffer<int> buffer = makeSequence(2);
    const int source[] = {1, 2, 3};
    // get and set need offset < size, so index 2 of a 2-element buffer is rejected.
    EXPECT_DEATH(buffer.get(2), "offset < size");
    EXPECT_DEATH(buffer.set(2, 0), "offset < size");
    EXPECT_DEATH(buffer.copyFrom(nullptr, 0, 1), "anotherBuffer != nullptr");
    // (source, 0, 3) and (source, 1, 2) each reach 3 elements into a 2-element buffer.
    EXPECT_DEATH(buffer.copyFrom(source, 0, 3), "this->size >= offset \\+ size");
    EXPECT_DEATH(buffer.copyFrom(source, 1, 2), "this->size >= offset \\+ size");

    SimpleBuffer<int> empty;
    int destination[1];
    EXPECT_DEATH(empty.copyTo(destination), "size != 0");
}
#endif

} // namespace
