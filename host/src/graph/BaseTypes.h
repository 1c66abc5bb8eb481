#pragma once

// The abstract base node types every other type derives from, and their attributes:
//   "dependNode": message
//   "dagNode" (a dependNode in the DAG): visibility, intermediateObject, matrix (local,
//       identity unless the type computes it), inverseMatrix, and the computed arrays
//       worldMatrix, worldInverseMatrix, parentMatrix, parentInverseMatrix (element 0).
//   "shape" (a dagNode that sits below a transform)
//   "world" (the DAG root; one node, made by the scene)
// A type that makes "matrix" computed (attributeAffects(translate, matrix) and a compute for
// it) gets world matrices that follow, through the DAG.

#include "Node.h"

#include <maya/MDataBlock.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>

namespace host_detail {

class Registry;

struct BaseAttributes {
    static MObject message;
    static MObject visibility;
    static MObject intermediateObject;
    static MObject matrix;
    static MObject inverseMatrix;
    static MObject worldMatrix;
    static MObject worldInverseMatrix;
    static MObject parentMatrix;
    static MObject parentInverseMatrix;
};

void installBaseTypes(Registry& registry);

// Computes the DAG matrices of a node; kUnknownParameter for other plugs.
MStatus computeBaseAttributes(Node& node, const MPlug& plug, MDataBlock& block);
// A DAG node's world matrix changed: its children's parentMatrix depends on it.
bool isWorldMatrix(const Attribute& attr);
const Attribute& parentMatrixAttribute();

} // namespace host_detail
