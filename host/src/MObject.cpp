/*
 * Answers type queries on MObject and implements MObjectHandle. A handle keeps a weak reference to
 * an object's implementation plus the raw address it had when set. The address gives a hash and an
 * identity that outlast the object, while the weak reference tells whether the object still
 * exists. isValid also rejects nodes that have been removed from the graph.
 */
#include <maya/MObject.h>
#include <maya/MObjectHandle.h>

#include "graph/Node.h"
#include "graph/ObjectImpl.h"

#include <functional>

using host_detail::ObjectAccess;

const MObject MObject::kNullObj;

MFn::Type MObject::apiType() const {
    return impl ? impl->apiType() : MFn::kInvalid;
}

bool MObject::hasFn(MFn::Type type) const {
    return impl ? impl->hasFn(type) : false;
}

MObjectHandle::MObjectHandle(const MObject& object)
    : target(ObjectAccess::impl(object)), address(ObjectAccess::impl(object).get()) {}

MObjectHandle& MObjectHandle::operator=(const MObject& object) {
    target = ObjectAccess::impl(object);
    address = ObjectAccess::impl(object).get();
    return *this;
}

MObject MObjectHandle::object() const {
    return ObjectAccess::wrap(target.lock());
}

bool MObjectHandle::isAlive() const {
    return !target.expired();
}

bool MObjectHandle::isValid() const {
    const std::shared_ptr<host_detail::ObjectImpl> object = target.lock();
    if (!object)
        return false;
    return !host_detail::isRemovedNode(*object);
}

// Hashing the remembered address keeps the hash unchanged after the object dies.
unsigned int MObjectHandle::hashCode() const {
    return static_cast<unsigned int>(std::hash<const void*>()(address));
}

bool MObjectHandle::operator==(const MObject& object) const {
    return isAlive() && ObjectAccess::impl(object).get() == address;
}

bool MObjectHandle::operator==(const MObjectHandle& other) const {
    // Two handles are equal when they were set from the same address and agree on whether the
    // object is still alive.
    return address == other.address && isAlive() == other.isAlive();
}
