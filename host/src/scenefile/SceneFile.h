#pragma once

// Scene files: what the shell's `file` command calls to save, open and empty the scene.
// The text form (.ma) is statements of the script language, the binary form (.mb) chunks of
// the same content. Opening builds the file's scene while the current one is set aside, so
// that a file that cannot be opened leaves the current scene exactly as it was.

#include "SceneDocument.h"

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <functional>
#include <string>
#include <string_view>

namespace host_scenefile {

// Writes the current scene. Values that cannot be written are reported as warnings; a file
// that cannot be written fails with error "PATH: ...". Does not change the scene name.
MStatus saveScene(const std::string& path, SceneFormat format, MString& error);

// Replaces the current scene by the file's (either form, told by its first bytes) and makes
// path the scene name. On failure error says where the file is wrong ("PATH line N: ...",
// "PATH offset N: ...") and the scene is unchanged.
MStatus openScene(const std::string& path, MString& error);
// The same for a file's content in memory; name stands for the file in messages.
MStatus openSceneFromMemory(std::string_view content, const std::string& name, MString& error);

// Empties the scene and forgets its name (the shell flushes its undo queue itself).
void newScene();

// The file the scene was opened from or renamed to; empty for a new scene.
const std::string& sceneName();
void setSceneName(const std::string& path);

// Called for each plug-in a file requires that is not loaded, to load it; without a handler
// (or when it fails) opening fails, naming the plug-in. An empty function removes it.
using RequiresHandler = std::function<MStatus(const std::string& plugin)>;
void setRequiresHandler(RequiresHandler handler);

// The form a path's extension asks for: ".mb" binary, anything else text.
SceneFormat formatForPath(const std::string& path);

} // namespace host_scenefile
