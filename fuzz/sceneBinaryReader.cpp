// Binary scenes come from files: arbitrary bytes after the magic must neither crash the
// reader nor make it allocate for counts the file cannot hold, and failures name an offset.

#include "../host/src/scenefile/SceneBinaryReader.h"
#include "../host/src/graph/Node.h"
#include "../host/src/graph/Scene.h"
#include "../host/src/scenefile/SceneFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// A failed open leaves a new scene: nothing but the default nodes (the view's camera).
bool onlyDefaultNodes() {
    for (const auto& node : host_detail::Scene::instance().nodes()) {
        if (!node->isDefault)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    host_scenefile::newScene();
    // Every input is a binary scene: the magic is put in front when it is missing.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!host_scenefile::isSceneBinary(bytes))
        bytes.insert(0, "VRDL2SCB", 8);
    MString error;
    const MStatus status = host_scenefile::openSceneFromMemory(bytes, "fuzz.mb", error);
    if (!status) {
        check(std::string(error.asChar()).rfind("fuzz.mb offset ", 0) == 0);
        check(onlyDefaultNodes());
    }
    host_scenefile::newScene();
    return 0;
}
