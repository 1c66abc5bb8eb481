#pragma once

#include <maya/MFn.h>

#include <cstddef>
#include <memory>

namespace host_detail {
class ObjectImpl;
struct ObjectAccess;
} // namespace host_detail

// A handle to a host object: a node, an attribute, a data value, a component or a plug-in.
// Copies refer to the same object; the object lives while a handle or the scene holds it.
// The null handle refers to nothing (apiType kInvalid).
class MObject {
public:
    MObject() = default;
    MObject(const MObject&) = default;
    MObject(MObject&&) noexcept = default;
    MObject& operator=(const MObject&) = default;
    MObject& operator=(MObject&&) noexcept = default;
    ~MObject() = default;

    bool isNull() const { return impl == nullptr; }
    MFn::Type apiType() const;
    bool hasFn(MFn::Type type) const;
    const char* apiTypeStr() const { return host_detail::kindName(apiType()); }

    bool operator==(const MObject& other) const { return impl == other.impl; }
    bool operator!=(const MObject& other) const { return impl != other.impl; }

    static const MObject kNullObj;

private:
    friend struct host_detail::ObjectAccess;
    std::shared_ptr<host_detail::ObjectImpl> impl;
};
