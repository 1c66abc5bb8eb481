/*
 * Defines the four abstract base node types and the attributes that the depend and DAG node types
 * add, and computes the DAG matrices. installBaseTypes registers dependNode, dagNode, shape and
 * world with their parent chain. The initialize callbacks run while a type is being set up: they
 * create the static attribute objects, add them to the type, and declare what matrix and
 * parentMatrix affect. computeBaseAttributes is the fallback for plugs that a node's own compute
 * leaves alone. On a DAG node it evaluates the local matrix and the parent's world matrix, then
 * writes all five derived matrices at once and marks them clean.
 */
#include "BaseTypes.h"

#include "Attribute.h"
#include "DataImpl.h"
#include "Graph.h"
#include "Registry.h"

#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnMessageAttribute.h>
#include <maya/MFnNumericAttribute.h>

namespace host_detail {

MObject BaseAttributes::message;
MObject BaseAttributes::visibility;
MObject BaseAttributes::intermediateObject;
MObject BaseAttributes::matrix;
MObject BaseAttributes::inverseMatrix;
MObject BaseAttributes::worldMatrix;
MObject BaseAttributes::worldInverseMatrix;
MObject BaseAttributes::parentMatrix;
MObject BaseAttributes::parentInverseMatrix;

namespace {

MStatus initializeDependNode() {
    MFnMessageAttribute messageFn;
    BaseAttributes::message = messageFn.create("message", "msg");
    messageFn.setStorable(false);
    messageFn.setHidden(true);
    return MPxNode::addAttribute(BaseAttributes::message);
}

// Array matrices are outputs filled by computeBaseAttributes, so they are made read-only. Single
// ones stay writable here.
MObject matrixAttribute(const char* name, const char* shortName, bool array) {
    MFnMatrixAttribute fn;
    MObject attr = fn.create(name, shortName);
    fn.setArray(array);
    fn.setStorable(false);
    fn.setWritable(!array);
    return attr;
}

MStatus initializeDagNode() {
    MFnNumericAttribute numeric;
    BaseAttributes::visibility = numeric.create("visibility", "v", MFnNumericData::kBoolean, 1);
    numeric.setKeyable(true);
    BaseAttributes::intermediateObject =
        numeric.create("intermediateObject", "io", MFnNumericData::kBoolean, 0);
    BaseAttributes::matrix = matrixAttribute("matrix", "m", false);
    BaseAttributes::inverseMatrix = matrixAttribute("inverseMatrix", "im", false);
    BaseAttributes::worldMatrix = matrixAttribute("worldMatrix", "wm", true);
    BaseAttributes::worldInverseMatrix = matrixAttribute("worldInverseMatrix", "wim", true);
    BaseAttributes::parentMatrix = matrixAttribute("parentMatrix", "pm", true);
    BaseAttributes::parentInverseMatrix = matrixAttribute("parentInverseMatrix", "pim", true);
    // inverseMatrix is derived from matrix, so, unlike matrix, it is made read-only afterwards
    // through a new function set on the object already created.
    MFnMatrixAttribute(BaseAttributes::inverseMatrix).setWritable(false);

    const MObject* attributes[] = {
        &BaseAttributes::visibility,   &BaseAttributes::intermediateObject,
        &BaseAttributes::matrix,       &BaseAttributes::inverseMatrix,
        &BaseAttributes::worldMatrix,  &BaseAttributes::worldInverseMatrix,
        &BaseAttributes::parentMatrix, &BaseAttributes::parentInverseMatrix};
    // The first failing addAttribute stops the loop and its status is returned, so the attributes
    // after it and all the affects relations stay unset.
    for (const MObject* attr : attributes) {
        const MStatus status = MPxNode::addAttribute(*attr);
        if (!status)
            return status;
    }
    // worldMatrix and worldInverseMatrix depend on both matrix and parentMatrix, while
    // parentInverseMatrix depends on parentMatrix alone. These relations drive the dirty
    // propagation in valueChanged.
    const MObject* fromMatrix[] = {&BaseAttributes::inverseMatrix, &BaseAttributes::worldMatrix,
                                   &BaseAttributes::worldInverseMatrix};
    for (const MObject* target : fromMatrix)
        MPxNode::attributeAffects(BaseAttributes::matrix, *target);
    const MObject* fromParent[] = {&BaseAttributes::worldMatrix,
                                   &BaseAttributes::worldInverseMatrix,
                                   &BaseAttributes::parentInverseMatrix};
    for (const MObject* target : fromParent)
        MPxNode::attributeAffects(BaseAttributes::parentMatrix, *target);
    // parentMatrix is not the target of any attributeAffects call above, so it is marked computed
    // directly. That lets evaluate run a compute for it once valueChanged dirties it from the
    // parent's worldMatrix.
    Registry::typeUnderInitialization()->markComputed(*attributeOf(BaseAttributes::parentMatrix));
    return MS::kSuccess;
}

// Only index 0 is set, because these attributes are top-level, so depth 0 holds their element
// index; the DAG matrices always use element 0.
PlugPath elementZero(const MObject& attribute) {
    PlugPath path(attributeOf(attribute));
    path.index[0] = 0;
    return path;
}

// Anything that is not matrix data, including an unset value, reads as the identity.
MMatrix matrixOf(const Value& value) {
    if (const MObject* data = value.data()) {
        if (const auto* matrix = ObjectAccess::as<MatrixDataImpl>(*data))
            return matrix->value;
    }
    return MMatrix();
}

// A failed evaluation also gives the identity, so a broken upstream chain still lets the DAG
// matrices be computed.
MMatrix evaluateMatrix(Node& node, const PlugPath& path) {
    Value value;
    if (!evaluate(node, path, value))
        return MMatrix();
    return matrixOf(value);
}

// The value is written straight to storage and its dirty flag cleared, so one compute fills all
// five outputs and later reads of any of them use the stored value instead of computing again.
void store(Node& node, const PlugPath& path, const MMatrix& value) {
    node.writeStored(path, Value(makeMatrixData(value)));
    node.setDirty(path.attr->id, false);
}

} // namespace

void installBaseTypes(Registry& registry) {
    NodeTypeDefinition dependNode;
    dependNode.name = "dependNode";
    dependNode.apiType = MFn::kDependencyNode;
    dependNode.parentName.clear();
    dependNode.isAbstract = true;
    dependNode.initialize = initializeDependNode;
    registry.defineNodeType(dependNode);

    NodeTypeDefinition dagNode;
    dagNode.name = "dagNode";
    dagNode.apiType = MFn::kDagNode;
    dagNode.parentName = "dependNode";
    dagNode.isAbstract = true;
    dagNode.initialize = initializeDagNode;
    registry.defineNodeType(dagNode);
    registry.findNodeType("dagNode")->isDag = true;

    NodeTypeDefinition shape;
    shape.name = "shape";
    shape.apiType = MFn::kShape;
    shape.parentName = "dagNode";
    shape.isAbstract = true;
    shape.isShape = true;
    registry.defineNodeType(shape);

    NodeTypeDefinition world;
    world.name = "world";
    world.apiType = MFn::kWorld;
    world.parentName = "dagNode";
    world.isAbstract = true;
    registry.defineNodeType(world);
}

bool isWorldMatrix(const Attribute& attr) {
    return &attr == attributeOf(BaseAttributes::worldMatrix);
}

const Attribute& parentMatrixAttribute() {
    return *attributeOf(BaseAttributes::parentMatrix);
}

// Answers kUnknownParameter for non-DAG nodes and for plugs outside the five derived matrices, so
// runCompute falls through to treating the plug as left as stored.
MStatus computeBaseAttributes(Node& node, const MPlug& plug, MDataBlock&) {
    if (!node.type.isDag)
        return MS::kUnknownParameter;
    const Attribute* attr = plug.path().attr;
    const MObject* computedHere[] = {&BaseAttributes::inverseMatrix, &BaseAttributes::worldMatrix,
                                     &BaseAttributes::worldInverseMatrix,
                                     &BaseAttributes::parentMatrix,
                                     &BaseAttributes::parentInverseMatrix};
    bool mine = false;
    for (const MObject* candidate : computedHere)
        mine = mine || attr == attributeOf(*candidate);
    if (!mine)
        return MS::kUnknownParameter;

    const MMatrix local = evaluateMatrix(node, PlugPath(attributeOf(BaseAttributes::matrix)));
    MMatrix parentWorld;
    // With no parent, or directly under the world node, the parent world matrix stays the
    // identity, so the world node's own matrices are never read.
    if (node.parent != nullptr && node.parent->type.apiType != MFn::kWorld)
        parentWorld = evaluateMatrix(*node.parent, elementZero(BaseAttributes::worldMatrix));
    // Under Maya's row-vector convention the local transform applies first and the parent's
    // second. Example: a local translation (1,0,0) under a parent translated by (0,2,0) gives a
    // world translation of (1,2,0).
    const MMatrix world = local * parentWorld;
    // All five outputs are written, whichever one of them was requested.
    store(node, PlugPath(attributeOf(BaseAttributes::inverseMatrix)), local.inverse());
    store(node, elementZero(BaseAttributes::worldMatrix), world);
    store(node, elementZero(BaseAttributes::worldInverseMatrix), world.inverse());
    store(node, elementZero(BaseAttributes::parentMatrix), parentWorld);
    store(node, elementZero(BaseAttributes::parentInverseMatrix), parentWorld.inverse());
    return MS::kSuccess;
}

} // namespace host_detail
