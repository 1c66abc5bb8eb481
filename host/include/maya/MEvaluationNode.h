#pragma once

#include <maya/MObject.h>

// The node being evaluated, as handed to MPxNode::preEvaluation.
class MEvaluationNode {
public:
    explicit MEvaluationNode(const MObject& node) : evaluated(node) {}
    MObject dependencyNode() const { return evaluated; }

private:
    MObject evaluated;
};
