// Reads in a child process: the answer comes back whole, failures and deaths of the child
// come back as reasons, and a child that passes its memory budget is stopped. The asset's byte
// form reads back what was written and refuses every truncation of it.

#include "interchange/ImportedAssetBytes.h"
#include "interchange/isolatedRead.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

using namespace host_interchange;

namespace {

// Reads the second field of /proc/self/statm, the resident set counted in pages, and multiplies it
// by the page size; when the file cannot be opened or both fields cannot be parsed, the result is
// 0.
std::size_t ownResidentBytes() {
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    unsigned long long size = 0, resident = 0;
    if (file) {
        if (std::fscanf(file, "%llu %llu", &size, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return static_cast<std::size_t>(resident) * sysconf(_SC_PAGESIZE);
}

// Builds a two-node asset holding one triangle skinned to the joint "bone", so every section of
// the byte form holds something. Offsets {0, 1, 2, 3} give each of the three vertices one
// influence entry, and the weights 1, 0.5 and 0.25 differ so that entries swapped on the way back
// would show.
ImportedAsset smallAsset() {
    ImportedAsset asset;
    asset.nodes.push_back({"root", -1, kIdentity16, false});
    asset.nodes.push_back({"bone", 0, kIdentity16, true});
    // One matrix element differs from the identity, so the round trip checks matrix contents and
    // not only the default.
    asset.nodes[1].worldMatrix[13] = 2.5;
    ImportedMesh mesh;
    mesh.name = "tri";
    mesh.node = 0;
    mesh.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.polygonCounts = {3};
    mesh.polygonVertices = {0, 1, 2};
    mesh.cornerU = {0, 1, 0};
    mesh.cornerV = {0, 0, 1};
    asset.meshes.push_back(mesh);
    ImportedSkin skin;
    skin.mesh = 0;
    skin.joints = {1};
    skin.bindPreMatrices = {kIdentity16};
    skin.offsets = {0, 1, 2, 3};
    skin.influences = {0, 0, 0};
    skin.weights = {1.0, 0.5, 0.25};
    asset.skins.push_back(skin);
    asset.warnings = {"a warning"};
    return asset;
}

} // namespace

TEST(InterchangeIsolatedRead, AnswersFailuresAndDeaths) {
    // 256 MiB, which is 256 shifted left by 20.
    const std::size_t budget = std::size_t(256) << 20;
    std::string bytes, error;
    // A 10 MiB answer checks that a large result crosses from the child whole and byte for byte.
    const std::string big(10u << 20, 'x');
    EXPECT_TRUE(isolatedRead(
        [&](std::string& out, std::string&) {
            out = big;
            return true;
        },
        budget, bytes, error));
    EXPECT_EQ(bytes, big);

    EXPECT_FALSE(isolatedRead(
        [](std::string&, std::string& reason) {
            reason = "not a file of this format";
            return false;
        },
        budget, bytes, error));
    EXPECT_EQ(error, "not a file of this format");

    // A child that kills itself comes back as a false result with a reason that names the signal,
    // while the test process itself goes on.
    EXPECT_FALSE(isolatedRead(
        [](std::string&, std::string&) -> bool {
            std::raise(SIGKILL);
            return true;
        },
        budget, bytes, error));
    EXPECT_EQ(error, "the reader stopped on signal 9");

    // A child that takes four times its budget beyond what it started with is stopped before
    // it has it all.
    EXPECT_FALSE(isolatedRead(
        [&](std::string&, std::string&) {
            // The child's resident size at the start is added so that the block is four budgets
            // beyond what the forked process already holds, for example 1 GiB more with the 256
            // MiB budget.
            const std::size_t size = 4 * budget + ownResidentBytes();
            std::unique_ptr<char[]> block(new char[size]);
            // Allocation alone does not make pages resident, so one byte is written every 4096
            // bytes to make the memory count against the budget.
            for (std::size_t i = 0; i < size; i += 4096) {
                block[i] = 1;
                // The empty asm, with its memory clobber, keeps the compiler from dropping writes
                // to a block that is never read.
                asm volatile("" : : "r"(block.get()) : "memory"); // the pages are really touched
            }
            return true;
        },
        budget, bytes, error));
    // rfind at position 0 returning 0 means the error starts with this prefix; the rest of the
    // message is not fixed.
    EXPECT_EQ(error.rfind("reading it needs more than ", 0), 0u) << error;
}

TEST(InterchangeIsolatedRead, BudgetFollowsTheFileSize) {
    const std::size_t gib = std::size_t(1) << 30;
    EXPECT_LE(readMemoryBudget(0), gib);
    // Whatever the file size, the budget for an empty file is at least 1 GiB unless the largest
    // budget is lower; an 8 MiB file gets at least 256 bytes per file byte, 2 GiB, under the same
    // cap.
    EXPECT_GE(readMemoryBudget(0), std::min(gib, readMemoryBudget(SIZE_MAX)));
    EXPECT_GE(readMemoryBudget(8u << 20),
              std::min(std::size_t(8u << 20) * 256, readMemoryBudget(SIZE_MAX)));
}

TEST(InterchangeAssetBytes, ReadBackWhatWasWrittenAndRefuseTruncations) {
    const ImportedAsset asset = smallAsset();
    std::string bytes;
    appendAssetBytes(asset, bytes);
    ImportedAsset back;
    ASSERT_TRUE(readAssetBytes(bytes, back));
    ASSERT_EQ(back.nodes.size(), 2u);
    EXPECT_EQ(back.nodes[1].name, "bone");
    EXPECT_EQ(back.nodes[1].parent, 0);
    EXPECT_TRUE(back.nodes[1].isJoint);
    EXPECT_EQ(back.nodes[1].worldMatrix, asset.nodes[1].worldMatrix);
    ASSERT_EQ(back.meshes.size(), 1u);
    EXPECT_EQ(back.meshes[0].points, asset.meshes[0].points);
    EXPECT_EQ(back.meshes[0].polygonVertices, asset.meshes[0].polygonVertices);
    EXPECT_EQ(back.meshes[0].cornerV, asset.meshes[0].cornerV);
    ASSERT_EQ(back.skins.size(), 1u);
    EXPECT_EQ(back.skins[0].weights, asset.skins[0].weights);
    EXPECT_EQ(back.skins[0].offsets, asset.skins[0].offsets);
    EXPECT_EQ(back.warnings, asset.warnings);
    // Every proper prefix, the empty one included, must be refused, and so must one extra trailing
    // byte.
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(readAssetBytes(bytes.substr(0, size), back)) << size;
    EXPECT_FALSE(readAssetBytes(bytes + "x", back));
    // A count far beyond the bytes is refused before anything is allocated.
    std::string huge = bytes;
    // The largest signed 64-bit value is copied over the first 8 bytes in host byte order.
    const std::uint64_t count = ~std::uint64_t(0) >> 1;
    std::memcpy(&huge[0], &count, sizeof count);
    EXPECT_FALSE(readAssetBytes(huge, back));
}
