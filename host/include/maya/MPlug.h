#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

class MIntArray;
class MPlugArray;

namespace host_detail {
class Attribute;

// Where a plug points below its node: the attribute and one logical index per level of the
// attribute's compound tree (level 0 = the top-level attribute). Levels whose attribute is
// not an array, and array levels not narrowed to an element, hold kNoIndex.
struct PlugPath {
    static constexpr unsigned int kMaxDepth = 8;
    static constexpr unsigned int kNoIndex = 0xffffffffu;

    PlugPath();
    explicit PlugPath(const Attribute* attribute);

    const Attribute* attr = nullptr;
    unsigned int index[kMaxDepth];

    unsigned int depth() const;
    // This plug is the same as other or above it (an ancestor compound, or the whole array
    // of one of its elements).
    bool covers(const PlugPath& other) const;
    bool overlaps(const PlugPath& other) const { return covers(other) || other.covers(*this); }
    bool operator==(const PlugPath& other) const;
    bool operator!=(const PlugPath& other) const { return !(*this == other); }
};
} // namespace host_detail

// A plug: one value slot of one node, named by an attribute and, for elements of arrays,
// logical indices. A plug is a lightweight address; reading it evaluates the graph (pulls
// connected values, runs compute for dirty computed attributes), writing it stores the value
// and marks what depends on it dirty.
class MPlug {
public:
    MPlug() = default;
    MPlug(const MObject& node, const MObject& attribute);

    bool isNull(MStatus* status = nullptr) const;
    MObject node(MStatus* status = nullptr) const;
    MObject attribute(MStatus* status = nullptr) const;

    // "node.attr[2].child": long names, compound parents only where an array index needs them.
    MString name(MStatus* status = nullptr) const;
    MString partialName(bool includeNodeName = false, bool includeNonMandatoryIndices = false,
                        bool includeInstancedIndices = false, bool useAlias = false,
                        bool useFullAttributePath = false, bool useLongNames = false,
                        MStatus* status = nullptr) const;
    MString info(MStatus* status = nullptr) const { return name(status); }

    // Structure.
    bool isArray(MStatus* status = nullptr) const;
    bool isElement(MStatus* status = nullptr) const;
    bool isCompound(MStatus* status = nullptr) const;
    bool isChild(MStatus* status = nullptr) const;
    bool isNetworked(MStatus* status = nullptr) const { return isConnected(status); }
    bool isKeyable(MStatus* status = nullptr) const;
    bool isLocked(MStatus* status = nullptr) const;
    bool isDynamic(MStatus* status = nullptr) const;
    unsigned int numChildren(MStatus* status = nullptr) const;
    MPlug child(const MObject& attribute, MStatus* status = nullptr) const;
    MPlug child(unsigned int index, MStatus* status = nullptr) const;
    MPlug parent(MStatus* status = nullptr) const;
    MPlug array(MStatus* status = nullptr) const;

    // Array plugs. Existing elements are those that hold a value or a connection; physical
    // index = position among them in ascending logical order.
    unsigned int numElements(MStatus* status = nullptr) const;
    unsigned int evaluateNumElements(MStatus* status = nullptr) const;
    unsigned int getExistingArrayAttributeIndices(MIntArray& indices,
                                                  MStatus* status = nullptr) const;
    MPlug elementByLogicalIndex(unsigned int logicalIndex, MStatus* status = nullptr) const;
    MPlug elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status = nullptr) const;
    unsigned int logicalIndex(MStatus* status = nullptr) const;
    // Narrows this plug to an element: of its own array attribute when attribute is null,
    // else of that array ancestor. Fails with kInvalidParameter when the attribute is not an
    // array on the plug's path.
    MStatus selectAncestorLogicalIndex(unsigned int index,
                                       const MObject& attribute = MObject::kNullObj);

    // Connections of exactly this plug.
    bool isConnected(MStatus* status = nullptr) const;
    bool isDestination(MStatus* status = nullptr) const;
    bool isSource(MStatus* status = nullptr) const;
    bool connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status = nullptr) const;
    MPlug source(MStatus* status = nullptr) const;
    bool destinations(MPlugArray& plugs, MStatus* status = nullptr) const;

    // Reading: numbers convert to the asked type; a string plug reads only as a string.
    int asInt(MStatus* status = nullptr) const;
    short asShort(MStatus* status = nullptr) const;
    float asFloat(MStatus* status = nullptr) const;
    double asDouble(MStatus* status = nullptr) const;
    bool asBool(MStatus* status = nullptr) const;
    MString asString(MStatus* status = nullptr) const;
    // The data object of typed and matrix plugs (shared with the node: treat as read-only
    // and write changes back with setValue), numeric data for tuples.
    MObject asMObject(MStatus* status = nullptr) const;
    MStatus getValue(int& value) const;
    MStatus getValue(short& value) const;
    MStatus getValue(float& value) const;
    MStatus getValue(double& value) const;
    MStatus getValue(bool& value) const;
    MStatus getValue(MString& value) const;
    MStatus getValue(MObject& value) const;

    // Writing fails with kFailure on a plug that is the destination of a connection.
    MStatus setInt(int value);
    MStatus setShort(short value);
    MStatus setFloat(float value);
    MStatus setDouble(double value);
    MStatus setBool(bool value);
    MStatus setString(const MString& value);
    MStatus setMObject(const MObject& value);
    MStatus setValue(int value) { return setInt(value); }
    MStatus setValue(short value) { return setShort(value); }
    MStatus setValue(float value) { return setFloat(value); }
    MStatus setValue(double value) { return setDouble(value); }
    MStatus setValue(bool value) { return setBool(value); }
    MStatus setValue(const MString& value) { return setString(value); }
    MStatus setValue(const char* value) { return setString(MString(value)); }
    MStatus setValue(const MObject& value) { return setMObject(value); }

    bool operator==(const MPlug& other) const;
    bool operator!=(const MPlug& other) const { return !(*this == other); }
    // Compares the plug's attribute.
    bool operator==(const MObject& attribute) const;
    bool operator!=(const MObject& attribute) const { return !(*this == attribute); }
    // The plug's attribute.
    operator MObject() const { return attribute(); }

    // Host extension: the address below the node.
    const host_detail::PlugPath& path() const { return plugPath; }
    MPlug(const MObject& node, const host_detail::PlugPath& path)
        : nodeObject(node), plugPath(path) {}

private:
    MObject nodeObject;
    host_detail::PlugPath plugPath;
};
