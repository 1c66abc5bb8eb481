#pragma once

// Evaluation and change propagation over the nodes' values and connections.
//
// Reading a plug (evaluate): a destination of a connection takes its source's value (pulled
// recursively, and kept in the destination's storage); an internal attribute asks the node's
// getInternalValue; a computed attribute that is dirty runs the node's compute first; then
// the stored value, or the attribute's default, is the answer.
//
// Writing a plug (assign) stores the value (or hands it to setInternalValue) and marks dirty
// everything that depends on it: attributes it affects on its node, destinations of their
// connections, and onwards. An attribute that is already dirty stops the walk (what depends
// on it is dirty already).

#include "Node.h"
#include "Value.h"

#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <vector>

namespace host_detail {

// The value of a leaf with nothing stored.
Value defaultValue(const Attribute& attr);

MStatus evaluate(Node& node, const PlugPath& path, Value& out);
MStatus assign(Node& node, const PlugPath& path, const Value& value);
// Marks what depends on the attribute dirty, as after a change of its value.
void valueChanged(Node& node, const Attribute& attr);

// The path names every array index above its last level.
bool isComplete(const PlugPath& path);
// The connection into the plug or into a plug above it, or null.
const Connection* incomingCovering(const Node& node, const PlugPath& path);
// Logical indices of the existing elements of an array plug.
void elementIndices(const Node& node, const PlugPath& arrayPath, std::vector<unsigned int>& out);

MStatus canConnect(const Node& src, const PlugPath& srcPath, const Node& dst,
                   const PlugPath& dstPath);
MStatus connect(Node& src, const PlugPath& srcPath, Node& dst, const PlugPath& dstPath);
MStatus disconnect(Node& src, const PlugPath& srcPath, Node& dst, const PlugPath& dstPath);
// Breaks every connection of the node; removed receives them in the order they were broken.
void disconnectAll(Node& node, std::vector<Connection>& removed);

// Runs compute for a plug of the node (the fallback for kUnknownParameter is the host's
// own computation of base attributes, e.g. DAG matrices).
MStatus runCompute(Node& node, const PlugPath& path, unsigned int dirtyId);

} // namespace host_detail
