/*
 * Checks the Normalization routines, which rescale a row of float weights to an exact sum or cap
 * it at a maximum, either over the whole row or only over chosen columns. Each row goes through
 * applyToRow, which turns a char mask into the bool array the routines take. expectRowsNear then
 * compares the result either with the hand-written rows in EDGE_CASES or with the double-precision
 * reference on random rows. Other tests cover the closeness helpers, rowSum at lengths around the
 * vector width, makeMask, and the InfluenceWeightsMap overloads, which must change only the row of
 * one vertex. Death tests for the asserted preconditions exist only when VRDL2_ASSERTIONS is
 * defined.
 */
#include "core/normalization.h"
#include "core/SkinLayerWeightList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Row = std::vector<float>;
using MaskRow = std::vector<char>; // vector<bool> has no contiguous bool array

// Each value selects one routine in applyToRow and one branch in reference, so a new value needs a
// case in nameOf, applyToRow and reference.
enum class Operation { normalize, cap, normalizeMasked, capMasked, capOnlyMasked };

// Used only to build SCOPED_TRACE and failure text, so a failing row names the routine it was run
// through.
const char* nameOf(Operation op) {
    switch (op) {
    case Operation::normalize:
        return "normalizeToExactSum";
    case Operation::cap:
        return "capWeightsToMaxValue";
    case Operation::normalizeMasked:
        return "normalizeToExactSum_masked";
    case Operation::capMasked:
        return "capWeightsToMaxValue_masked";
    case Operation::capOnlyMasked:
        return "capWeightsToMaxValue_onlyMasked";
    }
    return "?";
}

// True for the three operations that read a mask; reference and the random test use it to pick the
// masked branch and to skip totals the masked routines reject.
bool isMasked(Operation op) {
    return op != Operation::normalize && op != Operation::cap;
}

// Runs the plain-row version of an operation.
void applyToRow(Operation op, Row& row, float total, const MaskRow& mask) {
    const auto count = static_cast<unsigned int>(row.size());
    // The array always has one entry per column. A mask shorter than the row gives false for the
    // missing columns, which lets the unmasked edge cases pass an empty mask.
    std::unique_ptr<bool[]> maskArray(new bool[row.size()]);
    for (size_t i = 0; i < row.size(); ++i) {
        maskArray[i] = i < mask.size() && mask[i] != 0;
    }
    switch (op) {
    case Operation::normalize:
        Normalization::normalizeToExactSum(row.data(), count, total);
        break;
    case Operation::cap:
        Normalization::capWeightsToMaxValue(row.data(), count, total);
        break;
    case Operation::normalizeMasked:
        Normalization::normalizeToExactSum_masked(row.data(), count, total, maskArray.get());
        break;
    case Operation::capMasked:
        Normalization::capWeightsToMaxValue_masked(row.data(), count, total, maskArray.get());
        break;
    case Operation::capOnlyMasked:
        Normalization::capWeightsToMaxValue_onlyMasked(row.data(), count, total, maskArray.get());
        break;
    }
}

// Straightforward reading of the documented rules, in double, as the reference for the
// vectorized versions.
Row reference(Operation op, const Row& row, float total, const MaskRow& mask) {
    // Threshold below which the reference treats totals and sums as zero; all of its work is done
    // in double so its rounding stays far below the test tolerance.
    const double lambda = 1e-6;
    const double t = total;
    std::vector<double> w(row.begin(), row.end());
    auto result = [&w]() { return Row(w.begin(), w.end()); };
    if (!isMasked(op)) {
        // A total under the threshold empties the row: total 5e-7 on {0.3, 0.6} gives {0, 0}.
        if (t < lambda) {
            return Row(row.size(), 0.0f);
        }
        double sum = 0.0;
        for (double x : w) {
            sum += x;
        }
        // A row whose sum is near zero has nothing to scale and comes back unchanged: {4e-7, 4e-7}
        // sums to 8e-7.
        if (-lambda < sum && sum < lambda) {
            return row;
        }
        // Capping only ever shrinks a row: {0.3, 0.3} sums to 0.6, under the cap of 1, and stays
        // as it is.
        if (op == Operation::cap && sum < t) {
            return row;
        }
        // Each weight is scaled by t / sum: {0.8, 0.4} capped at 1 has sum 1.2 and becomes {2/3,
        // 1/3}.
        for (double& x : w) {
            x = x * t / sum;
        }
        return result();
    }
    // selected sums the masked columns and fixed sums the others; the masked branch below needs
    // both sums before it changes any weight.
    double selected = 0.0, fixed = 0.0;
    for (size_t i = 0; i < w.size(); ++i) {
        (mask[i] ? selected : fixed) += w[i];
    }
    // This operation scales the unmasked columns and keeps the masked ones. With mask {1, 0, 0}
    // and {0.9, 0.8, 0.4}, fixed is 1.2, at least the cap of 1, so the row becomes {0.9, 2/3,
    // 1/3}.
    if (op == Operation::capOnlyMasked) {
        if (fixed < lambda || fixed < t) {
            return row;
        }
        for (size_t i = 0; i < w.size(); ++i) {
            w[i] = mask[i] ? w[i] : w[i] * t / fixed;
        }
        return result();
    }
    // What the total leaves for the masked columns once the unmasked ones are counted; it is
    // negative when those alone exceed the total.
    const double remaining = t - fixed;
    // No room is left, so the masked columns go to zero: {1.2, 0.1, 0.1} with mask {0, 1, 1} gives
    // remaining -0.2 and {1.2, 0, 0}.
    if (remaining < lambda) {
        for (size_t i = 0; i < w.size(); ++i) {
            w[i] = mask[i] ? 0.0 : w[i];
        }
        return result();
    }
    // Masked columns that are all near zero cannot be scaled up, so the row is kept.
    if (selected < lambda) {
        return row;
    }
    // As in the unmasked cap, a masked sum already under the room left is kept: {0.7, 0.1, 0.1}
    // leaves 0.3 for a masked sum of 0.2.
    if (op == Operation::capMasked && selected < remaining) {
        return row;
    }
    // Masked columns are scaled by remaining / selected: normalizing {0.7, 0.1, 0.1} to 1 gives
    // 0.3 / 0.2 and {0.7, 0.15, 0.15}.
    for (size_t i = 0; i < w.size(); ++i) {
        w[i] = mask[i] ? w[i] * remaining / selected : w[i];
    }
    return result();
}

// ASSERT_EQ stops before indexing when the sizes differ. The tolerance is 2e-6 scaled by the
// expected value with a floor of 1, so an expected 2.5 allows 5e-6 and anything under 1 allows
// 2e-6.
void expectRowsNear(const Row& expected, const Row& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const float tolerance = 2e-6f * std::max(1.0f, std::fabs(expected[i]));
        EXPECT_NEAR(expected[i], actual[i], tolerance) << "column " << i;
    }
}

std::string describe(const Row& row) {
    std::string text = "[";
    for (float w : row) {
        text += std::to_string(w) + " ";
    }
    return text + "]";
}

// One hand-checked row: the operation, the total passed to it, the mask (empty for unmasked
// operations), the input and the weights it must give.
struct EdgeCase {
    Operation op;
    float total;
    MaskRow mask;
    Row input;
    Row expected;
};

// Rows are chosen to hit every early return of reference, including totals and sums just below the
// 1e-6 threshold.
const std::vector<EdgeCase> EDGE_CASES = {
    {Operation::normalize, 1.0f, {}, {0.2f, 0.2f}, {0.5f, 0.5f}},
    {Operation::normalize, 1.0f, {}, {0.0f, 0.0f}, {0.0f, 0.0f}},
    {Operation::normalize, 0.0f, {}, {0.3f, 0.6f}, {0.0f, 0.0f}},
    {Operation::normalize, 5e-7f, {}, {0.3f, 0.6f}, {0.0f, 0.0f}},
    {Operation::normalize, 1.0f, {}, {4e-7f, 4e-7f}, {4e-7f, 4e-7f}},
    {Operation::normalize, 2.0f, {}, {0.5f, 1.5f, 2.0f}, {0.25f, 0.75f, 1.0f}},
    {Operation::cap, 1.0f, {}, {0.3f, 0.3f}, {0.3f, 0.3f}},
    {Operation::cap, 1.0f, {}, {0.8f, 0.4f}, {2.0f / 3.0f, 1.0f / 3.0f}},
    {Operation::cap, 0.0f, {}, {0.1f, 0.1f}, {0.0f, 0.0f}},
    {Operation::capMasked, 1.0f, {0, 1, 1}, {0.7f, 0.5f, 0.5f}, {0.7f, 0.15f, 0.15f}},
    {Operation::capMasked, 1.0f, {0, 1, 1}, {1.0f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.0f}},
    {Operation::capMasked, 1.0f, {0, 1, 1}, {0.7f, 0.1f, 0.1f}, {0.7f, 0.1f, 0.1f}},
    {Operation::capMasked, 1.0f, {0, 1, 1}, {0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}},
    {Operation::normalizeMasked, 1.0f, {0, 1, 1}, {0.7f, 0.1f, 0.1f}, {0.7f, 0.15f, 0.15f}},
    {Operation::normalizeMasked, 1.0f, {0, 1, 1}, {1.2f, 0.1f, 0.1f}, {1.2f, 0.0f, 0.0f}},
    {Operation::normalizeMasked, 1.0f, {0, 1, 1}, {0.5f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}},
    {Operation::normalizeMasked, 1.0f, {1, 1}, {0.1f, 0.3f}, {0.25f, 0.75f}},
    {Operation::capOnlyMasked, 1.0f, {1, 0, 0}, {0.9f, 0.8f, 0.4f}, {0.9f, 2.0f / 3, 1.0f / 3}},
    {Operation::capOnlyMasked, 1.0f, {1, 0, 0}, {0.9f, 0.3f, 0.3f}, {0.9f, 0.3f, 0.3f}},
    {Operation::capOnlyMasked, 0.5f, {0, 0}, {4e-7f, 3e-7f}, {4e-7f, 3e-7f}},
};

// Each case starts from a fresh copy of its input, so no case depends on the one run before it.
TEST(NormalizationTest, documentedRowsOfEveryOperation) {
    for (const EdgeCase& c : EDGE_CASES) {
        SCOPED_TRACE(std::string(nameOf(c.op)) + " total " + std::to_string(c.total) + " on " +
                     describe(c.input));
        Row row = c.input;
        applyToRow(c.op, row, c.total, c.mask);
        expectRowsNear(c.expected, row);
    }
}

// A difference of about 1e-6 already counts as not close, and SMALL_NUMBER_LAMBDA itself is not
// close to zero, so both bounds are exclusive.
TEST(NormalizationTest, closenessIsStrictAndInDouble) {
    EXPECT_TRUE(Normalization::isCloseTo(1.0 + 0.9e-6, 1.0));
    EXPECT_TRUE(Normalization::isCloseTo(1.0 - 0.9e-6, 1.0));
    EXPECT_FALSE(Normalization::isCloseTo(1.0 + 1.1e-6, 1.0));
    EXPECT_FALSE(Normalization::isCloseTo(2e-6, 1e-6 + 1e-6 + 1e-6));
    EXPECT_TRUE(Normalization::isCloseToZero(-0.5e-6));
    EXPECT_FALSE(Normalization::isCloseToZero(Normalization::SMALL_NUMBER_LAMBDA));
    EXPECT_FALSE(Normalization::isCloseToZero(-Normalization::SMALL_NUMBER_LAMBDA));
}

// isNormalized accepts a sum of 0 and sums up to 1.000001f inclusive; the very next float above
// that bound fails.
TEST(NormalizationTest, rowSumCountsUpToOnePointZeroZeroZeroZeroOneAsNormalized) {
    EXPECT_TRUE(Normalization::isNormalized(1.0000005f));
    EXPECT_TRUE(Normalization::isNormalized(1.000001f));
    EXPECT_TRUE(Normalization::isNormalized(0.0f));
    EXPECT_FALSE(Normalization::isNormalized(1.000002f));
    EXPECT_FALSE(Normalization::isNormalized(std::nextafter(1.000001f, 2.0f)));
}

// Values 1 to count are whole numbers, exact in float and double, so the result can be compared
// exactly: count 35 must give 630.
TEST(NormalizationTest, rowSumOfEveryLengthMatchesPlainSum) {
    // Lengths around the vector width catch a wrong tail or a lane added twice.
    for (size_t count = 0; count <= 35; ++count) {
        Row row(count);
        double expected = 0.0;
        for (size_t i = 0; i < count; ++i) {
            row[i] = static_cast<float>(i + 1);
            expected += row[i];
        }
        EXPECT_EQ(expected, Normalization::rowSum(row.data(), count)) << "count " << count;
    }
}

// makeMask(n) selects all n columns, makeMask(n, k) every column but k, and makeMask(0) gives an
// empty mask.
TEST(NormalizationTest, makeMaskSkipsOnlyTheGivenColumn) {
    const Normalization::Mask all = Normalization::makeMask(5);
    ASSERT_EQ(5u, all.size);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(all.get()[i]);
    }
    const Normalization::Mask skipped = Normalization::makeMask(5, 3);
    ASSERT_EQ(5u, skipped.size);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(i != 3, skipped.get()[i]) << "column " << i;
    }
    EXPECT_TRUE(Normalization::makeMask(0).empty());
}

#ifdef VRDL2_ASSERTIONS
// The skipped column must lie inside the mask, so column 3 of a three-column mask is refused.
TEST(NormalizationDeathTest, skippedMaskElementMustBeInside) {
    EXPECT_DEATH(Normalization::makeMask(3, 3), "skippedElement < size");
}

// The masked routines require a total strictly above SMALL_NUMBER_LAMBDA; both a total of 1e-6f
// and a total of 0 must fail that assertion.
TEST(NormalizationDeathTest, maskedOperationsNeedAPositiveTotal) {
    for (Operation op :
         {Operation::normalizeMasked, Operation::capMasked, Operation::capOnlyMasked}) {
        SCOPED_TRACE(nameOf(op));
        Row row = {0.5f, 0.5f};
        EXPECT_DEATH(applyToRow(op, row, 1e-6f, {1, 0}), "totalSum > SMALL_NUMBER_LAMBDA");
        EXPECT_DEATH(applyToRow(op, row, 0.0f, {1, 0}), "totalSum > SMALL_NUMBER_LAMBDA");
    }
}
#endif

// Random rows of several shapes: dense, sparse, all zero, and rows whose sum stays below the
// tolerance, so every branch of every operation is taken many times.
Row randomRow(std::mt19937& rng, size_t count) {
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_int_distribution<int> shape(0, 4);
    Row row(count, 0.0f);
    // The shape is drawn once per row, so every weight in a row follows the same case.
    const int kind = shape(rng);
    for (float& w : row) {
        switch (kind) {
        case 0: // dense
            w = unit(rng);
            break;
        case 1: // sparse
            w = unit(rng) < 0.7f ? 0.0f : unit(rng);
            break;
        case 2: // all zero
            break;
        case 3: // sum below the tolerance
            // Each weight stays below 1e-8, so even 33 columns sum to less than 3.3e-7, under the
            // 1e-6 threshold, and the near-zero branches are taken.
            w = unit(rng) * 1e-8f;
            break;
        default: // small, a few fixed columns dominate
            w = unit(rng) * 0.1f;
            break;
        }
    }
    return row;
}

MaskRow randomMask(std::mt19937& rng, size_t count) {
    // About 60 percent of the columns are selected, so most rows have both masked and unmasked
    // columns.
    std::bernoulli_distribution bit(0.6);
    MaskRow mask(count);
    for (char& m : mask) {
        m = bit(rng) ? 1 : 0;
    }
    return mask;
}

TEST(NormalizationTest, everyOperationMatchesThePlainReferenceOnRandomRows) {
    // A fixed seed makes every run draw the same rows, so a failure can be reproduced.
    std::mt19937 rng(20240611);
    const std::vector<size_t> counts = {1, 2, 3, 7, 8, 9, 16, 17, 33};
    // 3e-6 lies just above the threshold; 1e-7 and 0 lie below it and exercise the empty-row
    // branch of the unmasked operations.
    const std::vector<float> totals = {1.0f, 0.5f, 2.5f, 3e-6f, 1e-7f, 0.0f};
    const Operation ops[] = {Operation::normalize, Operation::cap, Operation::normalizeMasked,
                             Operation::capMasked, Operation::capOnlyMasked};
    for (Operation op : ops) {
        for (size_t count : counts) {
            for (float total : totals) {
                // Masked operations are skipped for totals not above SMALL_NUMBER_LAMBDA, since
                // the death test expects those calls to abort.
                if (isMasked(op) && !(total > Normalization::SMALL_NUMBER_LAMBDA)) {
                    continue; // a contract violation, covered by the death test
                }
                for (int trial = 0; trial < 40; ++trial) {
                    const Row input = randomRow(rng, count);
                    const MaskRow mask = randomMask(rng, count);
                    Row row = input;
                    applyToRow(op, row, total, mask);
                    SCOPED_TRACE(std::string(nameOf(op)) + " total " + std::to_string(total) +
                                 " on " + describe(input));
                    expectRowsNear(reference(op, input, total, mask), row);
                    // Returning on the first failure keeps one wrong branch from repeating its
                    // report for thousands of rows.
                    if (HasFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

// The map versions run over the row of one vertex, all columns of the capacity, and leave the
// other rows alone.
class NormalizationMapTest : public ::testing::Test {
protected:
    // Three vertices so that the rows on both sides of VERTEX can be checked unchanged.
    static constexpr unsigned int NUM_VERTS = 3;
    static constexpr unsigned int VERTEX = 1;
    InfluenceWeightsMap map;

    void SetUp() override {
        // Each row gets four columns, one more than the three mapped influences, so the fourth
        // column stays 0 and shows that the whole capacity is processed.
        map.resize(NUM_VERTS, 4, false);
        for (unsigned int logical : {5u, 2u, 9u}) {
            map.addInfluenceMapping(logical);
        }
        for (unsigned int v = 0; v < NUM_VERTS; ++v) {
            float* row = map.getVertWeights(v);
            row[0] = 0.6f;
            row[1] = 0.4f;
            row[2] = 0.2f;
        }
    }

    void expectRow(const Row& expected, unsigned int v) {
        // Reads all four columns of the vertex row, including the unmapped one.
        expectRowsNear(expected, Row(map.getVertWeights(v), map.getVertWeights(v) + 4));
    }

    void expectOtherRowsUntouched() {
        expectRow({0.6f, 0.4f, 0.2f, 0.0f}, 0);
        expectRow({0.6f, 0.4f, 0.2f, 0.0f}, 2);
    }
};

// The row {0.6, 0.4, 0.2, 0} sums to 1.2, so a total of 2.4 doubles every weight.
TEST_F(NormalizationMapTest, normalizeScalesOneVertex) {
    Normalization::normalizeToExactSum(map, VERTEX, 2.4f);
    expectRow({1.2f, 0.8f, 0.4f, 0.0f}, VERTEX);
    expectOtherRowsUntouched();
}

// A sum of 1.2 over a cap of 0.6 halves every weight.
TEST_F(NormalizationMapTest, capScalesOneVertex) {
    Normalization::capWeightsToMaxValue(map, VERTEX, 0.6f);
    expectRow({0.3f, 0.2f, 0.1f, 0.0f}, VERTEX);
    expectOtherRowsUntouched();
}

// Column 0 is left out of the mask. Capping at 1 leaves 0.4 for a masked sum of 0.6, which scales
// by 2/3. Normalizing to 1.2 then leaves 0.6 for 0.4 and scales by 1.5, back to the start. The
// last call scales unmasked column 0 from 0.6 down to 0.3.
TEST_F(NormalizationMapTest, maskedVersionsTakeAMaskOverTheCapacity) {
    const Normalization::Mask keepFirst = Normalization::makeMask(map.getNumInfluences(), 0);
    Normalization::capWeightsToMaxValue_masked(map, VERTEX, 1.0f, keepFirst);
    expectRow({0.6f, 0.4f * 2 / 3, 0.2f * 2 / 3, 0.0f}, VERTEX);
    Normalization::normalizeToExactSum_masked(map, VERTEX, 1.2f, keepFirst);
    expectRow({0.6f, 0.4f, 0.2f, 0.0f}, VERTEX);
    Normalization::capWeightsToMaxValue_onlyMasked(map, VERTEX, 0.3f, keepFirst);
    expectRow({0.3f, 0.4f, 0.2f, 0.0f}, VERTEX);
    expectOtherRowsUntouched();
}

#ifdef VRDL2_ASSERTIONS
using NormalizationMapDeathTest = NormalizationMapTest;

// getNumInfluences counts the full four-column capacity, so a three-column mask must be refused.
TEST_F(NormalizationMapDeathTest, maskMustCoverEveryColumn) {
    const Normalization::Mask tooShort = Normalization::makeMask(3);
    EXPECT_DEATH(Normalization::capWeightsToMaxValue_masked(map, VERTEX, 1.0f, tooShort),
                 "mask.size == map.getNumInfluences()");
}
#endif

} // namespace
