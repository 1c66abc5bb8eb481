/*
 * Describes one attribute of a node type and answers questions about its place in the compound
 * tree. atLevel walks the parent links by depth, and isAncestorOrSelfOf and hasArrayOnPath are
 * built on that walk. apiType maps the attribute's kind to the function set type it reports.
 */
#include "Attribute.h"

#include <utility>

namespace host_detail {

Attribute::Attribute(AttrKind kind, std::string name, std::string shortName)
    : kind(kind), name(std::move(name)), shortName(std::move(shortName)) {
    // An empty short name takes the long name, so matchesName and displayName always have a
    // non-empty short form when a long name was given.
    if (this->shortName.empty())
        this->shortName = this->name;
}

MFn::Type Attribute::apiType() const {
    switch (kind) {
    case AttrKind::kNumeric:
        return MFn::kNumericAttribute;
    case AttrKind::kNumericCompound:
        // A numeric compound reports its tuple type. Any other tuple type, kInvalid included,
        // reports kAttribute3Double.
        switch (numericType) {
        case MFnNumericData::k2Double:
            return MFn::kAttribute2Double;
        case MFnNumericData::k2Float:
            return MFn::kAttribute2Float;
        case MFnNumericData::k2Int:
            return MFn::kAttribute2Int;
        case MFnNumericData::k3Float:
            return MFn::kAttribute3Float;
        case MFnNumericData::k3Int:
            return MFn::kAttribute3Int;
        default:
            return MFn::kAttribute3Double;
        }
    case AttrKind::kTyped:
        return MFn::kTypedAttribute;
    case AttrKind::kMatrix:
        return MFn::kMatrixAttribute;
    case AttrKind::kMessage:
        return MFn::kMessageAttribute;
    case AttrKind::kCompound:
        return MFn::kCompoundAttribute;
    }
    // Reached only for a kind value outside the listed enumerators.
    return MFn::kAttribute;
}

const Attribute* Attribute::child(unsigned int i) const {
    // An index past the last child gives null.
    return i < children.size() ? attributeOf(children[i]) : nullptr;
}

const Attribute* Attribute::atLevel(unsigned int level) const {
    const Attribute* attr = this;
    // Climbs parents until the depth is no deeper than level. For example, an attribute at depth 2
    // with level 0 gives its top-level ancestor, and a level deeper than its own depth gives the
    // attribute itself.
    while (attr != nullptr && attr->depth > level)
        attr = attr->parent;
    return attr;
}

bool Attribute::isAncestorOrSelfOf(const Attribute& other) const {
    // The depth test rules out deeper attributes first; atLevel then lands on the one ancestor of
    // other at this depth.
    return depth <= other.depth && other.atLevel(depth) == this;
}

bool Attribute::hasArrayOnPath() const {
    // Walks from the attribute itself up through every parent to the top level.
    for (const Attribute* attr = this; attr != nullptr; attr = attr->parent) {
        if (attr->array)
            return true;
    }
    return false;
}

Attribute* attributeOf(const MObject& object) {
    return ObjectAccess::as<Attribute>(object);
}

} // namespace host_detail
