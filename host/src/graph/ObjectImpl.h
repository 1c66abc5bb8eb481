#pragma once

// What stands behind an MObject. Every host object kind derives from ObjectImpl; the API
// function sets reach the implementation through ObjectAccess.

#include <maya/MFn.h>
#include <maya/MObject.h>

#include <memory>
#include <utility>

namespace host_detail {

class Node;

class ObjectImpl : public std::enable_shared_from_this<ObjectImpl> {
public:
    virtual ~ObjectImpl() = default;
    virtual MFn::Type apiType() const = 0;
    virtual bool hasFn(MFn::Type type) const { return isKindOf(apiType(), type); }
    // Nodes are looked up on every plug access: a virtual call instead of a dynamic_cast.
    virtual Node* asNode() { return nullptr; }

protected:
    ObjectImpl() = default;
    ObjectImpl(const ObjectImpl&) = default;
    ObjectImpl& operator=(const ObjectImpl&) = default;
};

struct ObjectAccess {
    static const std::shared_ptr<ObjectImpl>& impl(const MObject& object) { return object.impl; }
    static MObject wrap(std::shared_ptr<ObjectImpl> impl) {
        MObject object;
        object.impl = std::move(impl);
        return object;
    }
    // A handle to an object that is already owned by a shared pointer.
    static MObject wrap(const ObjectImpl* impl) {
        if (impl == nullptr)
            return MObject();
        return wrap(std::const_pointer_cast<ObjectImpl>(impl->shared_from_this()));
    }
    template <typename T>
    static T* as(const MObject& object) {
        return dynamic_cast<T*>(object.impl.get());
    }
};

} // namespace host_detail
