#include "AttributeStorage.h"

namespace host_detail {

bool TreeStorage::read(const PlugPath& path, Value& out) const {
    const Value* value = findValue(root, path);
    if (value == nullptr || value->isUnset())
        return false;
    out = *value;
    return true;
}

MStatus TreeStorage::write(const PlugPath& path, const Value& value) {
    Value* target = makeValue(root, path);
    if (target == nullptr)
        return MStatus(MS::kInvalidParameter, "plug has no index for an array above it");
    *target = value;
    return MS::kSuccess;
}

void TreeStorage::materialize(const PlugPath& path) {
    makeValue(root, path);
}

bool TreeStorage::remove(const PlugPath& path) {
    return removeElement(root, path);
}

void TreeStorage::indices(const PlugPath& path, std::vector<unsigned int>& out) const {
    existingIndices(root, path, out);
}

} // namespace host_detail
