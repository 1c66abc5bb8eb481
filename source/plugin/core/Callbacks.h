#pragma once

// Notifications from the plug-in to the user interface's script package: one-line scripts that
// call functions of its module pluginCallbacks in the host's Python interpreter. A callback whose
// script fails (no script package loaded) is ignored; the plug-in goes on without it.

#include <maya/MString.h>

#include <vector>

namespace Callbacks {

// Runs pluginCallbacks.NAME(ARGUMENTS), with argumentText as the argument list.
void runCallback(const MString& name, const MString& argumentText = MString());

// Each text as a double-quoted Python string literal, separated by ", ".
MString formatArgs(const std::vector<MString>& texts);

// A layer's paint target really changed. Also refreshes the paint tool's influence highlight.
void currentPaintTargetChanged();
// The interactive brush-size drag changed the settings.
void toolSettingsChanged();
void paintToolStarted();
void paintToolStopped();
// The mirror configuration needs an influence mapping for the mesh (its absolute node name).
// The user interface answers, when it can, through the layers command.
void initializeInfluencesMirrorMapping(const MString& meshName);
// The paint tool created its display node.
void displayNodeCreated(const MString& nodeName);

// The script package's stylus intensity read as a number (0 when the script fails or answers
// something else).
float getStylusPressure();

} // namespace Callbacks
