// glTF files come from outside: arbitrary bytes, as text or binary glTF, must neither crash
// the reader nor make it allocate for counts the file cannot hold; whatever it accepts, the
// scene builder builds and undo takes away completely. Buffers outside the file's directory
// are never read: the file is given a directory that does not exist.

#include "../host/src/graph/Scene.h"
#include "../host/src/interchange/GltfFile.h"
#include "../host/src/interchange/GltfImport.h"
#include "../host/src/interchange/buildImportedAsset.h"
#include "../host/src/scenefile/SceneFile.h"

#include <maya/MDagModifier.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::size_t sceneSize() {
    return host_detail::Scene::instance().nodes().size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    host_scenefile::newScene();
    const std::vector<unsigned char> bytes(data, data + size);
    tinygltf::Model model;
    std::string error, warning;
    if (!host_interchange::loadGltfModel("/nonexistent-fuzz-directory/fuzz.gltf", bytes, model,
                                         error, warning))
        return 0;
    host_interchange::ImportedAsset asset;
    if (!host_interchange::gltfModelToAsset(model, asset, error)) {
        check(!error.empty());
        return 0;
    }
    const std::size_t before = sceneSize();
    {
        MDagModifier modifier;
        host_interchange::BuiltAsset built;
        if (host_interchange::buildImportedAsset(modifier, asset, built)) {
            check(built.topLevelNodes.size() <= asset.nodes.size());
            modifier.undoIt();
        }
        check(sceneSize() == before);
    }
    host_scenefile::newScene();
    return 0;
}
