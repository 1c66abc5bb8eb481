// Text scenes come from files anyone can write: arbitrary bytes must neither crash the reader
// nor make it allocate beyond what the text holds, and a scene that fails to open must leave
// the current one as it was.

#include "../host/src/graph/Node.h"
#include "../host/src/graph/Scene.h"
#include "../host/src/scenefile/SceneBinaryReader.h"
#include "../host/src/scenefile/SceneFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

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
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (host_scenefile::isSceneBinary(text))
        return 0;
    MString error;
    const MStatus status = host_scenefile::openSceneFromMemory(text, "fuzz.ma", error);
    if (!status) {
        check(std::string_view(error.asChar()).rfind("fuzz.ma line ", 0) == 0);
        check(onlyDefaultNodes());
    }
    host_scenefile::newScene();
    return 0;
}
