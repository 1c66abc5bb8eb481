#pragma once

#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>

// Function set on DAG nodes: parents, children, paths, the intermediate-object flag and the
// local transformation.
class MFnDagNode : public MFnDependencyNode {
public:
    static constexpr unsigned int kNextPos = 0xffffffffu;

    MFnDagNode() = default;
    explicit MFnDagNode(const MObject& object, MStatus* status = nullptr);
    explicit MFnDagNode(const MDagPath& path, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDagNode; }
    MStatus setObject(const MDagPath& path);
    MStatus setObject(const MObject& object) override;

    // Creates a DAG node straight in the scene below parent (not undoable). A shape without a
    // parent gets a new transform above it, which is returned.
    MObject create(const MString& typeName, const MObject& parent = MObject::kNullObj,
                   MStatus* status = nullptr);
    MObject create(const MString& typeName, const MString& name,
                   const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

    unsigned int parentCount(MStatus* status = nullptr) const;
    // The parent; the world node for top-level nodes.
    MObject parent(unsigned int index, MStatus* status = nullptr) const;
    unsigned int childCount(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;
    // Moves child below this node (not undoable; MDagModifier::reparentNode is).
    MStatus addChild(MObject& child, unsigned int index = kNextPos,
                     bool keepExistingParents = false);
    bool hasParent(const MObject& node, MStatus* status = nullptr) const;
    bool hasChild(const MObject& node, MStatus* status = nullptr) const;
    bool isChildOf(const MObject& node, MStatus* status = nullptr) const;
    bool isParentOf(const MObject& node, MStatus* status = nullptr) const;

    MStatus getPath(MDagPath& path) const;
    MDagPath dagPath(MStatus* status = nullptr) const;
    MString fullPathName(MStatus* status = nullptr) const;
    MString partialPathName(MStatus* status = nullptr) const;

    bool isIntermediateObject(MStatus* status = nullptr) const;
    MStatus setIntermediateObject(bool isIntermediate);
    // The node's local matrix (its "matrix" attribute).
    MMatrix transformationMatrix(MStatus* status = nullptr) const;

private:
    MDagPath path;
};
