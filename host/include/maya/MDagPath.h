#pragma once

#include <maya/MFn.h>
#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

class MDagPathArray;

// A path from the world down to a DAG node: the node and every ancestor (the world itself is
// not part of the path). The last node is the one the path names.
class MDagPath {
public:
    MDagPath() = default;

    static MStatus getAPathTo(const MObject& node, MDagPath& path);
    static MStatus getAllPathsTo(const MObject& node, MDagPathArray& paths);

    bool isValid(MStatus* status = nullptr) const;
    // Number of nodes on the path.
    unsigned int length(MStatus* status = nullptr) const;
    MObject node(MStatus* status = nullptr) const;
    // The lowest transform on the path: the node itself, or the parent of a shape.
    MObject transform(MStatus* status = nullptr) const;
    MFn::Type apiType(MStatus* status = nullptr) const;
    bool hasFn(MFn::Type type, MStatus* status = nullptr) const;

    unsigned int childCount(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;
    MStatus push(const MObject& child);
    MStatus pop(unsigned int count = 1);
    // Extends a path that ends at a transform with exactly one shape below it to that shape;
    // a path that ends at a shape is left as it is.
    MStatus extendToShape();
    MStatus extendToShapeDirectlyBelow(unsigned int index);
    MStatus numberOfShapesDirectlyBelow(unsigned int& count) const;
    unsigned int instanceNumber(MStatus* status = nullptr) const;

    // World-space matrices of the last node: its local matrix and all its ancestors'
    // (inclusive), or only the ancestors' (exclusive).
    MMatrix inclusiveMatrix(MStatus* status = nullptr) const;
    MMatrix exclusiveMatrix(MStatus* status = nullptr) const;
    MMatrix inclusiveMatrixInverse(MStatus* status = nullptr) const;
    MMatrix exclusiveMatrixInverse(MStatus* status = nullptr) const;

    // "|group1|pCube1|pCubeShape1"
    MString fullPathName(MStatus* status = nullptr) const;
    // The shortest name that identifies the node: its name (names are unique in this host).
    MString partialPathName(MStatus* status = nullptr) const;

    bool operator==(const MDagPath& other) const { return nodes == other.nodes; }
    bool operator!=(const MDagPath& other) const { return nodes != other.nodes; }

private:
    std::vector<MObject> nodes;
};
