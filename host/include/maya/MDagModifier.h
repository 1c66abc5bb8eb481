#pragma once

#include <maya/MDGModifier.h>

// A modifier that also makes and moves DAG nodes.
class MDagModifier : public MDGModifier {
public:
    using MDGModifier::createNode;

    // A DAG node below parent (the world when null). A shape without a parent gets a new
    // transform above it, and the transform is returned.
    MObject createNode(const MString& typeName, const MObject& parent, MStatus* status = nullptr);
    MObject createNode(const MTypeId& typeId, const MObject& parent, MStatus* status = nullptr);
    // Moves a DAG node below newParent (the world when null).
    MStatus reparentNode(const MObject& node, const MObject& newParent = MObject::kNullObj);
};
