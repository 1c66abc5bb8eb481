#pragma once

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <vector>

class MStringArray;

// An ordered list of selected items: dependency nodes, DAG paths (optionally with a component
// such as some vertices of a mesh) and plugs. An object is listed once; adding an item for a
// DAG path that already has components merges the components when asked to.
class MSelectionList {
public:
    enum MergeStrategy { kMergeNormal, kXORWithList, kRemoveFromList };

    MSelectionList() = default;

    unsigned int length(MStatus* status = nullptr) const;
    bool isEmpty(MStatus* status = nullptr) const { return length(status) == 0; }
    MStatus clear();

    // Adds what a name names: "node", "|dag|path", "node.attr[2].child" (a plug),
    // "mesh.vtx[3]", "mesh.vtx[3:7]", "mesh.e[5]", "mesh.f[2]" (components of the mesh
    // below a transform, or of the mesh itself); '*' and '?' match node names. Fails with
    // kInvalidParameter when nothing matches.
    MStatus add(const MString& matchString, bool searchChildNamespacesToo = false);
    MStatus add(const MObject& object, bool mergeWithExisting = false);
    MStatus add(const MDagPath& path, const MObject& component = MObject::kNullObj,
                bool mergeWithExisting = false);
    MStatus add(const MPlug& plug, bool mergeWithExisting = true);
    MStatus remove(unsigned int index);
    MStatus merge(const MSelectionList& other, MergeStrategy strategy = kMergeNormal);

    MStatus getDependNode(unsigned int index, MObject& node) const;
    MStatus getDagPath(unsigned int index, MDagPath& path) const;
    MStatus getDagPath(unsigned int index, MDagPath& path, MObject& component) const;
    MStatus getPlug(unsigned int index, MPlug& plug) const;
    // One text per item, as add would read it back.
    MStatus getSelectionStrings(MStringArray& strings) const;
    MStatus getSelectionStrings(unsigned int index, MStringArray& strings) const;

    bool hasItem(const MObject& object, MStatus* status = nullptr) const;
    bool hasItem(const MDagPath& path, const MObject& component = MObject::kNullObj,
                 MStatus* status = nullptr) const;

private:
    struct Item {
        MObject node;
        MDagPath path; // set for DAG nodes
        MObject component;
        MPlug plug;
        bool isPlug = false;
        bool isDag = false;
    };
    std::vector<Item> items;
    MString itemString(const Item& item) const;
    bool sameTarget(const Item& a, const Item& b) const;
    MStatus addItem(const Item& item, bool mergeWithExisting);
};
