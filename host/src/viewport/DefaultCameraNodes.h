#pragma once

// The default nodes of every scene: the transform `persp` and its camera shape `perspShape`.
// They are made with the scene, never written to scene files, not listed by `ls`, and cannot
// be deleted or renamed.

#include <string>

namespace host_detail {
class Node;
class Scene;
} // namespace host_detail

namespace host_viewport {

extern const char* const kCameraTransformName; // "persp"
extern const char* const kCameraShapeName;     // "perspShape"

// Adds both nodes, with the default view, to a scene that has none yet.
void addDefaultNodes(host_detail::Scene& scene);
// The default nodes of the current scene; null only while a scene is being replaced.
host_detail::Node* cameraTransform();
host_detail::Node* cameraShape();
// "|persp|perspShape"
std::string cameraShapePath();

} // namespace host_viewport
