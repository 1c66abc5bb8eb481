/*
 * Creates and finds the scene's default camera nodes. makeDefault builds a node from a registered
 * type and marks it default, and addDefaultNodes puts the shape under the transform and sets the
 * view. The lookups return a node with the expected name only when it carries that default mark.
 */
#include "DefaultCameraNodes.h"

#include "ViewCamera.h"

#include "../graph/Registry.h"
#include "../graph/Scene.h"

namespace host_viewport {

const char* const kCameraTransformName = "persp";
const char* const kCameraShapeName = "perspShape";

namespace {

// Null when the type is not registered or makeNode fails. The isDefault mark is what findDefault
// checks.
std::shared_ptr<host_detail::Node> makeDefault(const char* typeName, const char* name) {
    host_detail::NodeType* type = host_detail::Registry::instance().findNodeType(typeName);
    if (type == nullptr)
        return nullptr;
    std::shared_ptr<host_detail::Node> node = host_detail::makeNode(*type);
    if (node == nullptr)
        return nullptr;
    node->name = name;
    node->isDefault = true;
    return node;
}

host_detail::Node* findDefault(const char* name) {
    host_detail::Node* node = host_detail::Scene::instance().find(name);
    // A non-default node under the same name is not returned.
    return node != nullptr && node->isDefault ? node : nullptr;
}

} // namespace

void addDefaultNodes(host_detail::Scene& scene) {
    // A scene that already has any node named persp gets nothing added, even when that node is not
    // a default one.
    if (scene.find(kCameraTransformName) != nullptr)
        return;
    const auto transform = makeDefault("transform", kCameraTransformName);
    const auto shape = makeDefault("camera", kCameraShapeName);
    // When either type is missing, neither node is added, so the scene never holds half a camera.
    if (transform == nullptr || shape == nullptr)
        return;
    scene.add(transform);
    scene.add(shape, transform.get());
    // Sets the eye at (28, 21, 28) looking at the origin with y up, once both nodes are in the
    // scene.
    lookAt(MPoint(28, 21, 28), MPoint(0, 0, 0), MVector(0, 1, 0));
}

host_detail::Node* cameraTransform() {
    return findDefault(kCameraTransformName);
}

host_detail::Node* cameraShape() {
    return findDefault(kCameraShapeName);
}

std::string cameraShapePath() {
    return std::string("|") + kCameraTransformName + "|" + kCameraShapeName;
}

} // namespace host_viewport
