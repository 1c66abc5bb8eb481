#pragma once

// Plug lookups and plug reads as the plug-in uses them, in one place, so that differences
// between host API versions (argument lists, overloads) stay out of the rest of the code.

#include <maya/MFnDependencyNode.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace MayaCompatibility {

// The plug of an attribute of the node, not a networked one.
MPlug findPlug(const MFnDependencyNode& node, const MString& attributeName,
               MStatus* status = nullptr);
MPlug findPlug(const MFnDependencyNode& node, const MObject& attribute, MStatus* status = nullptr);

MStatus getValue(const MPlug& plug, int& value);
MStatus getValue(const MPlug& plug, MString& value);

} // namespace MayaCompatibility
