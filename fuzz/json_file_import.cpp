// Layer files come from disk and may be anything. Importing one must either refuse it, leaving
// the reference mesh and its layers exactly as they were, or give a sound reference mesh: a
// manager for the file's vertex count whose layers form a consistent tree and whose weights lie
// in [0, 1] with no row above 1.
//
// Input: the file's bytes. One holder lives across inputs, so refusals are checked against
// what an earlier import left.

#include "core/SkinLayerManager.h"
#include "core/tools/ImportExport.h"
#include "core/transfer/ReferenceMeshHolder.h"

#include <maya/MFnMesh.h>
#include <maya/MThreadPool.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::string& inputPath() {
    static std::string path = "/tmp/vrdl2-fuzz-json-file-" + std::to_string(::getpid()) + ".json";
    return path;
}

void writeInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::open(inputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0);
    check(::write(fd, data, size) == static_cast<ssize_t>(size));
    ::close(fd);
}

void checkLayer(const SkinLayerManager& manager, const SkinLayer& layer) {
    const SkinLayer* parent = layer.getParent();
    if (parent != nullptr) {
        check(manager.getLayerByID(parent->getId()) == parent);
        const auto& siblings = parent->getChildren();
        check(std::count(siblings.begin(), siblings.end(), &layer) == 1);
    }
    for (const SkinLayer* child : layer.getChildren())
        check(child->getParent() == &layer);
    check(layer.getOpacity() >= 0.0f && layer.getOpacity() <= 1.0f);
    const InfluenceWeightsMap& map = layer.influenceWeightList;
    if (!map.isInitialized())
        return;
    check(map.getNumVerts() == manager.getMeshVertCount());
    for (unsigned int v = 0; v < map.getNumVerts(); ++v) {
        const float* row = map.getVertWeights(v);
        float sum = 0.0f;
        for (unsigned int c = 0; c < map.getNumInfluences(); ++c) {
            check(row[c] >= 0.0f && row[c] <= 1.0f);
            sum += row[c];
        }
        check(sum <= 1.0f + 1e-4f);
    }
}

void checkImported(const ReferenceMeshHolder& holder) {
    const SkinLayerManager* manager = holder.getManager();
    check(manager != nullptr);
    check(MFnMesh(holder.getMesh()).numVertices() == static_cast<int>(manager->getMeshVertCount()));
    check(manager->getRootLayer()->getParent() == nullptr);
    for (const auto& entry : manager->getLayers()) {
        check(entry.second->getId() == entry.first);
        checkLayer(*manager, *entry.second);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refusals are shown on the output; thousands of them would drown the fuzzer's report.
    std::freopen("/dev/null", "w", stdout);
    MThreadPool::init();
    ReferenceMeshHolder::createInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16)
        return 0;
    writeInput(data, size);
    ReferenceMeshHolder& holder = *ReferenceMeshHolder::instance;
    const SkinLayerManager* before = holder.getManager();
    const std::size_t layersBefore = before != nullptr ? before->getLayers().size() : 0;

    const MString result = ImportExport::importJsonFileToReferenceMesh(holder, inputPath());
    if (result.length() == 0) {
        check(holder.getManager() == before);
        check(before == nullptr || before->getLayers().size() == layersBefore);
    } else {
        checkImported(holder);
    }
    ::unlink(inputPath().c_str());
    return 0;
}
