#pragma once

#include <maya/MArrayDataHandle.h>
#include <maya/MDataHandle.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

namespace host_detail {
class Node;
struct NodeAccess;
} // namespace host_detail

// The values of one node during its compute: inputs are evaluated when asked for (pulling
// connections and upstream computes), outputs are written into the node.
class MDataBlock {
public:
    MDataHandle inputValue(const MPlug& plug, MStatus* status = nullptr);
    MDataHandle inputValue(const MObject& attribute, MStatus* status = nullptr);
    MDataHandle outputValue(const MPlug& plug, MStatus* status = nullptr);
    MDataHandle outputValue(const MObject& attribute, MStatus* status = nullptr);
    MArrayDataHandle inputArrayValue(const MObject& attribute, MStatus* status = nullptr);
    MArrayDataHandle outputArrayValue(const MObject& attribute, MStatus* status = nullptr);
    MStatus setClean(const MPlug& plug);
    MStatus setClean(const MObject& attribute);
    bool isClean(const MObject& attribute, MStatus* status = nullptr);

private:
    friend struct host_detail::NodeAccess;
    explicit MDataBlock(host_detail::Node& node) : node(&node) {}
    host_detail::Node* node;
};
