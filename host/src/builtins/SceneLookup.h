#pragma once

// Finding what a command's arguments name in the scene.

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace host_builtins {

// A node by name or DAG path; kNotFound "No object matches name: NAME" otherwise.
MStatus findNode(const MString& name, MObject& node);
// A plug "node.attr[...]..."; fails with a text naming it.
MStatus findPlug(const MString& name, MPlug& plug);
// The node's (unique) name.
MString nodeName(const MObject& node);
// The node's type name.
MString nodeTypeName(const MObject& node);

} // namespace host_builtins
