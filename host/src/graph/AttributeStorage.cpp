/*
 * Implements the fallback element queries of the storage interface and the default storage that
 * keeps a Value tree. The base elementCount and elementAt list every existing index through
 * indices and then count it or pick from it, so a storage that only overrides the required methods
 * still answers them. TreeStorage hands each operation to the tree helpers, always starting at its
 * root. It answers element queries straight from the array node's own index list, without copying
 * it.
 */
#include "AttributeStorage.h"

namespace host_detail {

// The full ascending index list is built just to be counted, so each call costs a pass over the
// whole array unless a storage overrides it.
unsigned int AttributeStorage::elementCount(const PlugPath& path) const {
    std::vector<unsigned int> listed;
    indices(path, listed);
    return static_cast<unsigned int>(listed.size());
}

// physical is a position in the ascending list and logical is the index stored there. With
// elements 3, 7 and 9, physical 1 gives logical 7. Physical 3 returns false and leaves logical
// untouched.
bool AttributeStorage::elementAt(const PlugPath& path, unsigned int physical,
                                 unsigned int& logical) const {
    std::vector<unsigned int> listed;
    indices(path, listed);
    if (physical >= listed.size())
        return false;
    logical = listed[physical];
    return true;
}

bool TreeStorage::read(const PlugPath& path, Value& out) const {
    const Value* value = findValue(root, path);
    // An unset value counts as nothing stored, so the reader falls back to the attribute's
    // default.
    if (value == nullptr || value->isUnset())
        return false;
    out = *value;
    return true;
}

MStatus TreeStorage::write(const PlugPath& path, const Value& value) {
    Value* target = makeValue(root, path);
    // A null result means an array above the leaf has no index on the path, so no element can be
    // made for it.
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

namespace host_detail {

namespace {

const ArrayValue* arrayAt(const Value& root, const PlugPath& path) {
    const Value* value = findValue(root, path);
    return value != nullptr ? value->array() : nullptr;
}

} // namespace

// A path that does not end at an array value, or at nothing, gives 0 rather than failing.
unsigned int TreeStorage::elementCount(const PlugPath& path) const {
    const ArrayValue* array = arrayAt(root, path);
    return array != nullptr ? static_cast<unsigned int>(array->indices.size()) : 0;
}

bool TreeStorage::elementAt(const PlugPath& path, unsigned int physical,
                            unsigned int& logical) const {
    const ArrayValue* array = arrayAt(root, path);
    if (array == nullptr || physical >= array->indices.size())
        return false;
    logical = array->indices[physical];
    return true;
}

} // namespace host_detail
