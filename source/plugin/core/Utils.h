#pragma once

// Lookups around a skin cluster: from a node the user picked to its skin cluster, from a
// transform to its shape, from a deformer output to the mesh it drives.

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>
#include <maya/MString.h>

namespace Utils {

// The skin cluster deforming the node: the node itself when it is one; for a transform, the
// one deforming its (non-intermediate) mesh shape; for a mesh, the first skin cluster found
// upstream of its "inMesh". Null when there is none. Throws a StatusException when a DAG node
// cannot be read.
MObject findSkinCluster(const MObject& node);
// True when the path ends at a shape, or was extended to the first non-intermediate shape
// directly below it; false (path unchanged) when there is none.
bool saferExtendToShape(MDagPath& path);
// The first mesh downstream of the plug.
bool findOutputMesh(const MPlug& plug, MObject& mesh);
// The child attribute of a compound with that name, or a null object and false.
bool findChildAttr(const MObject& compound, const MString& name, MObject& child);
// Adds each '/'-separated name of the text to the list.
MStatus getSelectionFromString(const MString& text, MSelectionList& list);

} // namespace Utils
