#pragma once

#include <maya/MObject.h>

#include <memory>

// A handle that does not keep its object alive and can tell whether it still exists.
class MObjectHandle {
public:
    MObjectHandle() = default;
    MObjectHandle(const MObject& object);
    MObjectHandle& operator=(const MObject& object);

    // The object, or the null object when it no longer exists.
    MObject object() const;
    // The object still exists (it may have been removed from the scene, e.g. kept for undo).
    bool isAlive() const;
    // The object exists and, for a node, is part of the scene.
    bool isValid() const;
    unsigned int hashCode() const;

    bool operator==(const MObject& object) const;
    bool operator!=(const MObject& object) const { return !(*this == object); }
    bool operator==(const MObjectHandle& other) const;
    bool operator!=(const MObjectHandle& other) const { return !(*this == other); }

private:
    std::weak_ptr<host_detail::ObjectImpl> target;
    const host_detail::ObjectImpl* address = nullptr;
};
