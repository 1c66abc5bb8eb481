// The parts of the interchange code with rules of their own: quantized weights that sum
// exactly, export options, and transforms taken apart into translate, rotate and scale.

#include "interchange/ExportOptions.h"
#include "interchange/decomposeTransform.h"
#include "interchange/quantizeWeights.h"
#include "nodes/TransformNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

using namespace host_interchange;

TEST(QuantizeWeights, SumsExactlyAndRoundsByLargestRemainder) {
    struct Case {
        std::vector<double> weights;
        std::uint32_t total;
        // Floors are handed out first and the leftover units go to the largest remainders, with
        // ties going to the earlier weight. For ten weights of 0.1 with a total of 255, each share
        // is 25.5, the floors add up to 250, and the 5 leftover units go to the first five. For
        // 0.7, 0.2, 0.1 the floors add up to 254, and the single leftover unit goes to the first
        // of the two remainders of .5.
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 255, {85, 85, 85}},
        {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 65535, {21845, 21845, 21845}},
        {{0.5, 0.25, 0.25}, 255, {127, 64, 64}}, // 127.5, 63.75, 63.75
        {{0.7, 0.2, 0.1}, 255, {179, 51, 25}},   // 178.5 51 25.5
        {{2.0, 1.0, 1.0}, 255, {127, 64, 64}},   // not normalized: shares of the sum
        {{1.0, -0.5, 1.0}, 255, {128, 0, 127}},  // negative counts as 0
        {{0.0, 0.0}, 255, {0, 0}},               // nothing to share
        {{1e-9, 1.0}, 255, {0, 255}},
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
         255,
         {26, 26, 26, 26, 26, 25, 25, 25, 25, 25}},
        {{1.0}, 65535, {65535}},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> out(c.weights.size());
        // quantizeWeights writes one value per weight into out.
        quantizeWeights(c.weights.data(), unsigned(c.weights.size()), c.total, out.data());
        EXPECT_EQ(out, c.expected) << ::testing::PrintToString(c.weights);
    }
}

TEST(QuantizeWeights, ManyRandomRowsSumExactly) {
    // A fixed seed makes the same 2000 rows come up on every run; next scales the top 53 bits of
    // the state into [0, 1).
    std::uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    };
    for (int row = 0; row < 2000; ++row) {
        const unsigned int count = 1 + unsigned(next() * 12);
        std::vector<double> weights(count);
        for (double& w : weights)
            w = next() < 0.2 ? 0.0 : next();
        for (std::uint32_t total : {255u, 65535u}) {
            std::vector<std::uint32_t> out(count);
            quantizeWeights(weights.data(), count, total, out.data());
            const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
            const std::uint64_t given = std::accumulate(out.begin(), out.end(), std::uint64_t(0));
            // The values must sum to exactly the total when any weight is positive, and to 0 when
            // every weight is 0; each value must also lie within one unit of its exact share.
            EXPECT_EQ(given, sum > 0.0 ? total : 0u);
            for (unsigned int i = 0; i < count && sum > 0.0; ++i)
                EXPECT_LE(std::fabs(double(out[i]) - weights[i] / sum * total), 1.0);
        }
    }
}

// parseExportOptions returns "" when it accepts the text, and otherwise returns the message.
// Spaces around names and values and a trailing ';' are accepted, while value spellings must match
// exactly, so "FLOAT" is refused. The options are checked only for accepted text.
TEST(ExportOptionsText, ReadsPairsAndRefusesTheRest) {
    struct Case {
        const char* text;
        const char* problem; // "" when accepted
        unsigned int maxInfluences;
        WeightEncoding weights;
    } cases[] = {
        {"", "", 0, WeightEncoding::kFloat},
        {"maxInfluences=4", "", 4, WeightEncoding::kFloat},
        {" maxInfluences = 3 ; weights = unorm8 ;", "", 3, WeightEncoding::kUnorm8},
        {"weights=unorm16", "", 0, WeightEncoding::kUnorm16},
        {"maxInfluences=-1", "maxInfluences must be a whole number from 1 to 65536 (got \"-1\")"},
        {"maxInfluences=99999999999999999999",
         "maxInfluences must be a whole number from 1 to 65536 (got \"99999999999999999999\")"},
        {"maxInfluences=70000",
         "maxInfluences must be a whole number from 1 to 65536 (got \"70000\")"},
        {"maxInfluences=", "maxInfluences must be a whole number from 1 to 65536 (got \"\")"},
        {"weights=FLOAT", "weights must be float, unorm16 or unorm8 (got \"FLOAT\")"},
        {"x=1", "unknown export option \"x\" (maxInfluences, weights)"},
        {"maxInfluences", "export option \"maxInfluences\" is not name=value"},
    };
    for (const auto& c : cases) {
        ExportOptions options;
        EXPECT_EQ(parseExportOptions(c.text, options), c.problem) << c.text;
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(options.maxInfluences, c.maxInfluences) << c.text;
            EXPECT_EQ(options.weights, c.weights) << c.text;
        }
    }
}

// The recomposed matrix is compared rather than the angles: at y = ±90 the split between x and z
// is not unique, and a mirror may come back as a different combination of scale sign and rotation.
TEST(DecomposeTransform, GivesBackTheMatrixItCameFrom) {
    struct Case {
        double translate[3], rotate[3], scale[3];
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, -2, 3}, {10, 20, 30}, {1, 1, 1}},
        {{0, 0, 0}, {-170, 45, 100}, {2, 0.5, 3}},
        {{0, 0, 0}, {30, 90, 0}, {1, 1, 1}}, // gimbal lock
        {{0, 0, 0}, {30, -90, 0}, {1, 2, 1}},
        {{5, 5, 5}, {0, 0, 0}, {-1, 1, 1}}, // a mirror
    };
    for (const auto& c : cases) {
        double radians[3];
        for (int i = 0; i < 3; ++i)
            radians[i] = c.rotate[i] * M_PI / 180.0;
        const MMatrix matrix = host_detail::composeTransform(c.translate, radians, c.scale);
        const TransformParts parts = decomposeTransform(matrix);
        double back[3];
        for (int i = 0; i < 3; ++i)
            back[i] = parts.rotateDegrees[i] * M_PI / 180.0;
        const MMatrix again = host_detail::composeTransform(parts.translate, back, parts.scale);
        EXPECT_TRUE(again.isEquivalent(matrix, 1e-12))
            << c.rotate[0] << " " << c.rotate[1] << " " << c.rotate[2];
    }
}

} // namespace
