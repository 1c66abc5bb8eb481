/*
 * Compares plug paths, each an attribute plus one index per level from the top down, kNoIndex
 * meaning no element.
 */
#include <maya/MPlug.h>

#include "Attribute.h"

namespace host_detail {

PlugPath::PlugPath() {
    for (unsigned int& i : index)
        i = kNoIndex;
}

PlugPath::PlugPath(const Attribute* attribute) : PlugPath() {
    attr = attribute;
}

unsigned int PlugPath::depth() const {
    return attr != nullptr ? attr->depth : 0;
}

// Equal indices above this attribute's level; at its level no index covers every element, so
// a[kNoIndex] covers a[3].b while a[2] does not.
bool PlugPath::covers(const PlugPath& other) const {
    if (attr == nullptr || other.attr == nullptr || !attr->isAncestorOrSelfOf(*other.attr))
        return false;
    const unsigned int d = attr->depth;
    for (unsigned int level = 0; level < d; ++level) {
        if (index[level] != other.index[level])
            return false;
    }
    return index[d] == kNoIndex || index[d] == other.index[d];
}

// Only the levels down to the attribute's depth are compared.
bool PlugPath::operator==(const PlugPath& other) const {
    if (attr != other.attr)
        return false;
    if (attr == nullptr)
        return true;
    for (unsigned int level = 0; level <= attr->depth; ++level) {
        if (index[level] != other.index[level])
            return false;
    }
    return true;
}

} // namespace host_detail
