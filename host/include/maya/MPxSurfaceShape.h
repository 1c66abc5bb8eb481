#pragma once

#include <maya/MDGContext.h>
#include <maya/MEvaluationNode.h>
#include <maya/MPxNode.h>

// Base of shape nodes defined by plug-ins: a DAG node under a transform, drawn by the view
// through the geometry override of its node type's draw classification.
class MPxSurfaceShape : public MPxNode {
public:
    Type type() const override { return kSurfaceShape; }

    // Called before the host evaluates the node after one of its inputs changed.
    virtual MStatus preEvaluation(const MDGContext& context, const MEvaluationNode& evaluationNode);
    // Whether evaluating the node changes what the view draws.
    virtual bool evalNodeAffectsDrawDb(const MEvaluationNode& evaluationNode);
    virtual bool isBounded() const;
};
