/*
 * Creates compound attributes and manages their child lists, keeping each Attribute record's
 * parent link and children vector consistent with each other. addChild refuses anything already
 * placed in a tree or owned by a node type, and refuses cycles. It also caps the total tree depth
 * at kMaxAttributeDepth, which lets height recurse without guarding against cycles.
 */
#include <maya/MFnCompoundAttribute.h>

#include "graph/Attribute.h"

#include <algorithm>
#include <memory>

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::AttrKind;

MFnCompoundAttribute::MFnCompoundAttribute(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

MObject MFnCompoundAttribute::create(const MString& fullName, const MString& briefName,
                                     MStatus* status) {
    // Only the long name must be non-empty; an empty brief name is passed through.
    if (fullName.length() == 0) {
        if (status != nullptr)
            *status = MStatus(MS::kInvalidParameter, "invalid compound attribute");
        return MObject();
    }
    auto attr = std::make_shared<Attribute>(AttrKind::kCompound, fullName.str(), briefName.str());
    return attach(host_detail::ObjectAccess::wrap(attr), status);
}

namespace {
// Counts the levels below attr: a leaf gives 0 and a compound of leaves gives 1. Dereferencing is
// valid because addChild only stores children that resolve to an Attribute.
unsigned int height(const Attribute& attr) {
    unsigned int h = 0;
    for (const MObject& child : attr.children)
        h = std::max(h, 1 + height(*attributeOf(child)));
    return h;
}
} // namespace

MStatus MFnCompoundAttribute::addChild(const MObject& child) {
    Attribute* self = attributeOf(obj);
    Attribute* attr = attributeOf(child);
    if (self == nullptr || attr == nullptr || !self->isCompoundLike())
        return MStatus(MS::kInvalidParameter, "needs a compound and an attribute");
    if (self->owner != nullptr || attr->owner != nullptr || attr->parent != nullptr)
        return MStatus(MS::kInvalidParameter, "attribute already has a place");
    // Walks from this compound up to its root; finding the child on that path means adding it
    // would close a loop.
    for (const Attribute* ancestor = self; ancestor != nullptr; ancestor = ancestor->parent) {
        if (ancestor == attr)
            return MStatus(MS::kInvalidParameter, "a compound cannot contain itself");
    }
    unsigned int depth = 0;
    for (const Attribute* ancestor = self->parent; ancestor != nullptr; ancestor = ancestor->parent)
        ++depth;
    // depth counts the ancestors above this compound, so a top-level compound (0) adding a leaf
    // (height 0) passes only when the limit exceeds 1.
    if (depth + 1 + height(*attr) >= host_detail::kMaxAttributeDepth)
        return MStatus(MS::kInvalidParameter, "attribute tree too deep");
    attr->parent = self;
    self->children.push_back(child);
    return MS::kSuccess;
}

MStatus MFnCompoundAttribute::removeChild(const MObject& child) {
    Attribute* self = attributeOf(obj);
    Attribute* attr = attributeOf(child);
    if (self == nullptr || attr == nullptr || attr->parent != self || self->owner != nullptr)
        return MStatus(MS::kInvalidParameter, "not a child that can be removed");
    attr->parent = nullptr;
    // Relies on addChild having stored this child at the time it set the parent link.
    self->children.erase(std::find(self->children.begin(), self->children.end(), child));
    return MS::kSuccess;
}

unsigned int MFnCompoundAttribute::numChildren(MStatus* status) const {
    const Attribute* self = attributeOf(obj);
    if (status != nullptr)
        *status = self != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    return self != nullptr ? self->childCount() : 0;
}

MObject MFnCompoundAttribute::child(unsigned int index, MStatus* status) const {
    const Attribute* self = attributeOf(obj);
    const bool ok = self != nullptr && index < self->children.size();
    if (status != nullptr)
        *status = ok ? MS::kSuccess : MS::kInvalidParameter;
    return ok ? self->children[index] : MObject();
}
