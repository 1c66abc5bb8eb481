/*
 * Gives MFnAttribute read and write access to the flags, names, parent and disconnect behavior of
 * the host's Attribute records held inside MObjects. Every accessor first resolves the MObject to
 * an Attribute through attributeOf. When that yields null, getters return empty or false values
 * and setters return kInvalidParameter. Flag getters and setters share two helpers that take a
 * pointer to the bool member, so each flag is a one-line wrapper.
 */
#include <maya/MFnAttribute.h>

#include "graph/Attribute.h"

using host_detail::Attribute;
using host_detail::attributeOf;

// Goes through setObject, which rejects objects of the wrong kind, and reports its status only
// when a status pointer is given.
MFnAttribute::MFnAttribute(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

// Unlike the constructor, stores the object without any kind check and always reports success;
// MFnCompoundAttribute::create uses it to bind the attribute it has just made.
MObject MFnAttribute::attach(const MObject& attribute, MStatus* status) {
    obj = attribute;
    if (status != nullptr)
        *status = MS::kSuccess;
    return attribute;
}

namespace {

const Attribute* get(const MObject& object) {
    return attributeOf(object);
}

// Writes one bool field chosen by member pointer, e.g. &Attribute::hidden, so a single helper
// serves every flag setter.
MStatus setFlag(const MObject& object, bool Attribute::*flag, bool state) {
    Attribute* attr = attributeOf(object);
    if (attr == nullptr)
        return MStatus(MS::kInvalidParameter, "no attribute");
    attr->*flag = state;
    return MS::kSuccess;
}

// A missing attribute reads as false for every flag.
bool flag(const MObject& object, bool Attribute::*member) {
    const Attribute* attr = get(object);
    return attr != nullptr && attr->*member;
}

} // namespace

// An unbound function set yields an empty name.
MString MFnAttribute::name() const {
    const Attribute* attr = get(obj);
    return attr != nullptr ? MString(attr->name) : MString();
}

MString MFnAttribute::shortName() const {
    const Attribute* attr = get(obj);
    return attr != nullptr ? MString(attr->shortName) : MString();
}

// The status reflects only whether this attribute exists; a top-level attribute still succeeds and
// returns a null MObject.
MObject MFnAttribute::parent(MStatus* status) const {
    const Attribute* attr = get(obj);
    if (status != nullptr)
        *status = attr != nullptr ? MS::kSuccess : MS::kInvalidParameter;
    if (attr == nullptr || attr->parent == nullptr)
        return MObject();
    return host_detail::ObjectAccess::wrap(attr->parent);
}

bool MFnAttribute::isReadable() const {
    return flag(obj, &Attribute::readable);
}
bool MFnAttribute::isWritable() const {
    return flag(obj, &Attribute::writable);
}
bool MFnAttribute::isConnectable() const {
    return flag(obj, &Attribute::connectable);
}
bool MFnAttribute::isStorable() const {
    return flag(obj, &Attribute::storable);
}
bool MFnAttribute::isKeyable() const {
    return flag(obj, &Attribute::keyable);
}
bool MFnAttribute::isHidden() const {
    return flag(obj, &Attribute::hidden);
}
bool MFnAttribute::isArray() const {
    return flag(obj, &Attribute::array);
}
bool MFnAttribute::isInternal() const {
    return flag(obj, &Attribute::internal);
}
bool MFnAttribute::isCached() const {
    return flag(obj, &Attribute::cached);
}
bool MFnAttribute::indexMatters() const {
    return flag(obj, &Attribute::indexMatters);
}
bool MFnAttribute::usesArrayDataBuilder() const {
    return flag(obj, &Attribute::usesArrayDataBuilder);
}

// kNothing is returned both for a missing attribute and when kNothing is the stored behavior.
MFnAttribute::DisconnectBehavior MFnAttribute::disconnectBehavior() const {
    const Attribute* attr = get(obj);
    return attr != nullptr ? attr->disconnectBehavior : kNothing;
}

MStatus MFnAttribute::setReadable(bool state) {
    return setFlag(obj, &Attribute::readable, state);
}
MStatus MFnAttribute::setWritable(bool state) {
    return setFlag(obj, &Attribute::writable, state);
}
MStatus MFnAttribute::setConnectable(bool state) {
    return setFlag(obj, &Attribute::connectable, state);
}
MStatus MFnAttribute::setStorable(bool state) {
    return setFlag(obj, &Attribute::storable, state);
}
MStatus MFnAttribute::setKeyable(bool state) {
    return setFlag(obj, &Attribute::keyable, state);
}
MStatus MFnAttribute::setHidden(bool state) {
    return setFlag(obj, &Attribute::hidden, state);
}
MStatus MFnAttribute::setInternal(bool state) {
    return setFlag(obj, &Attribute::internal, state);
}
MStatus MFnAttribute::setCached(bool state) {
    return setFlag(obj, &Attribute::cached, state);
}
MStatus MFnAttribute::setIndexMatters(bool state) {
    return setFlag(obj, &Attribute::indexMatters, state);
}
MStatus MFnAttribute::setUsesArrayDataBuilder(bool state) {
    return setFlag(obj, &Attribute::usesArrayDataBuilder, state);
}
MStatus MFnAttribute::setAffectsAppearance(bool state) {
    return setFlag(obj, &Attribute::affectsAppearance, state);
}
// Accepts and ignores the value; it only reports whether an attribute is bound.
MStatus MFnAttribute::setChannelBox(bool) {
    return get(obj) != nullptr ? MStatus() : MStatus(MS::kInvalidParameter);
}

MStatus MFnAttribute::setArray(bool state) {
    Attribute* attr = attributeOf(obj);
    if (attr == nullptr)
        return MStatus(MS::kInvalidParameter, "no attribute");
    // Nodes of the type already store values in the old shape.
    if (attr->owner != nullptr)
        return MStatus(MS::kFailure, "attribute already belongs to a node type");
    attr->array = state;
    return MS::kSuccess;
}

// Unlike setArray, this is allowed after the attribute belongs to a node type.
MStatus MFnAttribute::setDisconnectBehavior(DisconnectBehavior behavior) {
    Attribute* attr = attributeOf(obj);
    if (attr == nullptr)
        return MStatus(MS::kInvalidParameter, "no attribute");
    attr->disconnectBehavior = behavior;
    return MS::kSuccess;
}
