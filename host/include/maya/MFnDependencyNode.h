#pragma once

#include <maya/MFnBase.h>
#include <maya/MPlug.h>
#include <maya/MString.h>
#include <maya/MTypeId.h>

class MPlugArray;
class MPxNode;

// Function set on dependency nodes: name, type, attributes and plugs, connections.
class MFnDependencyNode : public MFnBase {
public:
    MFnDependencyNode() = default;
    explicit MFnDependencyNode(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kDependencyNode; }

    // Creates a node straight in the scene (not undoable; MDGModifier is) and attaches the
    // function set to it. A name that is taken gets a number appended.
    MObject create(const MString& typeName, MStatus* status = nullptr);
    MObject create(const MString& typeName, const MString& name, MStatus* status = nullptr);
    MObject create(const MTypeId& typeId, MStatus* status = nullptr);
    MObject create(const MTypeId& typeId, const MString& name, MStatus* status = nullptr);

    MString name(MStatus* status = nullptr) const;
    // The name with its (root) namespace: ":name".
    MString absoluteName(MStatus* status = nullptr) const;
    // Renames the node (not undoable); returns the name it got.
    MString setName(const MString& name, bool createNamespace = false, MStatus* status = nullptr);
    MTypeId typeId(MStatus* status = nullptr) const;
    MString typeName(MStatus* status = nullptr) const;

    // The plug of an attribute named by long or short name, or by a path such as
    // "weightList[2].weights[0]". Fails with kInvalidParameter when there is none.
    MPlug findPlug(const MString& attributeName, bool wantNetworkedPlug,
                   MStatus* status = nullptr) const;
    MPlug findPlug(const MObject& attribute, bool wantNetworkedPlug,
                   MStatus* status = nullptr) const;
    MPlug findPlug(const MString& attributeName, MStatus* status = nullptr) const;
    MPlug findPlug(const MObject& attribute, MStatus* status = nullptr) const;

    MObject attribute(const MString& attributeName, MStatus* status = nullptr) const;
    unsigned int attributeCount(MStatus* status = nullptr) const;
    MObject attribute(unsigned int index, MStatus* status = nullptr) const;
    bool hasAttribute(const MString& attributeName, MStatus* status = nullptr) const;

    // The plug-in's node object for nodes of plug-in types, else null.
    MPxNode* userNode(MStatus* status = nullptr) const;
    // The node's plugs that take part in connections, each once.
    MStatus getConnections(MPlugArray& plugs) const;
};
