#pragma once

// An attribute: the description of one value slot of a node type (name, kind, flags,
// default, place in the compound tree). Attributes are created by the attribute function
// sets and belong to one node type once added to it.

#include "ObjectImpl.h"

#include <maya/MFnAttribute.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericData.h>
#include <maya/MTypeId.h>

#include <string>
#include <vector>

namespace host_detail {

class NodeType;

enum class AttrKind {
    kNumeric,         // one to four numbers, stored together
    kNumericCompound, // numbers as child attributes (a point with x, y, z children)
    kTyped,           // a data object of one data type
    kMatrix,          // a matrix data object
    kMessage,         // no value: only connections
    kCompound,        // child attributes
};

// Deepest nesting of attributes (top-level attribute = level 0); plug paths hold one index
// per level.
constexpr unsigned int kMaxAttributeDepth = 8;

class Attribute : public ObjectImpl {
public:
    Attribute(AttrKind kind, std::string name, std::string shortName);
    MFn::Type apiType() const override;

    AttrKind kind;
    std::string name;
    std::string shortName;

    // kNumeric: the number type; kNumericCompound: the type of its tuple.
    MFnNumericData::Type numericType = MFnNumericData::kInvalid;
    // kTyped: the data type (kPlugin with pluginTypeId for plug-in data types).
    MFnData::Type dataType = MFnData::kInvalid;
    MTypeId pluginTypeId;
    double defaultNumeric[4] = {0, 0, 0, 0};
    MObject defaultData;
    bool hasMin = false, hasMax = false, hasSoftMin = false, hasSoftMax = false;
    double minValue = 0, maxValue = 0, softMinValue = 0, softMaxValue = 0;

    bool readable = true;
    bool writable = true;
    bool connectable = true;
    bool storable = true;
    bool keyable = false;
    bool hidden = false;
    bool array = false;
    bool internal = false;
    bool cached = true;
    bool indexMatters = true;
    bool usesArrayDataBuilder = false;
    bool affectsAppearance = false;
    MFnAttribute::DisconnectBehavior disconnectBehavior = MFnAttribute::kNothing;

    // Tree: children are owned by their compound.
    Attribute* parent = nullptr;
    std::vector<MObject> children;
    unsigned int depth = 0;

    // Place in the owning node type, set by NodeType::addAttribute: id is the position in
    // the type's flat attribute list, slot the position among the top-level attributes
    // (top-level attributes) or among the parent's children.
    NodeType* owner = nullptr;
    unsigned int id = 0;
    unsigned int slot = 0;

    unsigned int childCount() const { return static_cast<unsigned int>(children.size()); }
    const Attribute* child(unsigned int i) const;
    // The ancestor at a level (0 = top-level); the attribute itself at its own depth.
    const Attribute* atLevel(unsigned int level) const;
    bool isAncestorOrSelfOf(const Attribute& other) const;
    bool isCompoundLike() const {
        return kind == AttrKind::kCompound || kind == AttrKind::kNumericCompound;
    }
    // Some ancestor (or the attribute itself) is an array.
    bool hasArrayOnPath() const;
    // Long name, or short name when asked for.
    const std::string& displayName(bool longName) const { return longName ? name : shortName; }
    bool matchesName(const std::string& text) const { return text == name || text == shortName; }
};

// The attribute behind a handle, or null for the null handle and other kinds.
Attribute* attributeOf(const MObject& object);

} // namespace host_detail
