/*
 * Walks and builds the nested Value tree behind a node's attributes, following a PlugPath level by
 * level. An array level picks an element by logical index, and a compound level picks the child at
 * the next attribute's slot. findValue only reads and returns null at the first missing piece,
 * while makeValue creates whatever is missing. removeElement and existingIndices both locate the
 * array the path ends at through findValue. ArrayValue keeps indices and values the same length,
 * in ascending index order, and canonical normalises numbers to what the attribute stores.
 */
#include "Value.h"

#include "Attribute.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host_detail {

// For example, with indices [0,1,2,5], index 2 is found directly at position 2. Index 5 falls back
// to binary search and gives 3, and index 4 gives -1.
long ArrayValue::find(unsigned int logicalIndex) const {
    // Arrays are mostly dense from 0 (per-vertex and per-influence lists): O(1) there.
    if (logicalIndex < indices.size() && indices[logicalIndex] == logicalIndex)
        return static_cast<long>(logicalIndex);
    const auto it = std::lower_bound(indices.begin(), indices.end(), logicalIndex);
    if (it == indices.end() || *it != logicalIndex)
        return -1;
    return static_cast<long>(it - indices.begin());
}

Value& ArrayValue::element(unsigned int logicalIndex) {
    // Elements are mostly made in ascending order: appending is the common case.
    if (indices.empty() || indices.back() < logicalIndex) {
        indices.push_back(logicalIndex);
        values.emplace_back();
        return values.back();
    }
    if (logicalIndex < indices.size() && indices[logicalIndex] == logicalIndex)
        return values[logicalIndex];
    // Here logicalIndex is not above the last index, so lower_bound cannot return end.
    const auto it = std::lower_bound(indices.begin(), indices.end(), logicalIndex);
    const auto position = it - indices.begin();
    if (*it != logicalIndex) {
        // Both vectors get the new entry at the same position, which keeps values[i] paired with
        // indices[i].
        indices.insert(it, logicalIndex);
        values.insert(values.begin() + position, Value());
    }
    return values[static_cast<std::size_t>(position)];
}

bool ArrayValue::remove(unsigned int logicalIndex) {
    const long position = find(logicalIndex);
    if (position < 0)
        return false;
    indices.erase(indices.begin() + position);
    values.erase(values.begin() + position);
    return true;
}

ArrayValue& Value::makeArray() {
    // Any other content, numbers included, is replaced by an empty array.
    if (!std::holds_alternative<ArrayValue>(content))
        content = ArrayValue();
    return std::get<ArrayValue>(content);
}

CompoundValue& Value::makeCompound(unsigned int childCount) {
    if (!std::holds_alternative<CompoundValue>(content))
        content = CompoundValue();
    CompoundValue& compound = std::get<CompoundValue>(content);
    // Children are only added up to childCount, never removed, and existing child values are kept.
    if (compound.children.size() < childCount)
        compound.children.resize(childCount);
    return compound;
}

namespace {

// The attributes of each level of a path, top-level first.
unsigned int chain(const PlugPath& path, const Attribute* levels[PlugPath::kMaxDepth]) {
    const unsigned int depth = path.attr->depth;
    // levels[k] is the attribute at depth k. The path's attribute must be shallower than
    // kMaxDepth.
    for (const Attribute* attr = path.attr; attr != nullptr; attr = attr->parent)
        levels[attr->depth] = attr;
    return depth;
}

} // namespace

const Value* findValue(const Value& root, const PlugPath& path) {
    const Attribute* levels[PlugPath::kMaxDepth];
    const unsigned int depth = chain(path, levels);
    const Value* current = &root;
    // At each level the array step comes before the compound step, so an array of compounds is
    // walked by element, then by child.
    for (unsigned int level = 0; level <= depth; ++level) {
        const Attribute* attr = levels[level];
        if (attr->array) {
            const unsigned int index = path.index[level];
            // A missing index means the whole array, which is allowed only at the last level.
            if (index == PlugPath::kNoIndex)
                return level == depth ? current : nullptr;
            const ArrayValue* array = current->array();
            if (array == nullptr)
                return nullptr;
            const long position = array->find(index);
            if (position < 0)
                return nullptr;
            current = &array->values[static_cast<std::size_t>(position)];
        }
        if (level < depth) {
            const CompoundValue* compound = current->compound();
            const unsigned int slot = levels[level + 1]->slot;
            // A slot past the stored children means that child was never made, so it reads as
            // missing.
            if (compound == nullptr || slot >= compound->children.size())
                return nullptr;
            current = &compound->children[slot];
        }
    }
    return current;
}

Value* makeValue(Value& root, const PlugPath& path) {
    const Attribute* levels[PlugPath::kMaxDepth];
    const unsigned int depth = chain(path, levels);
    Value* current = &root;
    for (unsigned int level = 0; level <= depth; ++level) {
        const Attribute* attr = levels[level];
        if (attr->array) {
            const unsigned int index = path.index[level];
            if (index == PlugPath::kNoIndex) {
                if (level != depth)
                    return nullptr;
                current->makeArray();
                return current;
            }
            // Creates the element when it is missing, turning non-array content into an array
            // first.
            current = &current->makeArray().element(index);
        }
        if (level < depth) {
            // Grows the compound to the attribute's child count, so the next level's slot exists.
            CompoundValue& compound = current->makeCompound(attr->childCount());
            current = &compound.children[levels[level + 1]->slot];
        }
    }
    return current;
}

bool removeElement(Value& root, const PlugPath& path) {
    const unsigned int depth = path.attr->depth;
    const unsigned int index = path.index[depth];
    if (!path.attr->array || index == PlugPath::kNoIndex)
        return false;
    PlugPath arrayPath = path;
    // Clearing the last index gives the path of the array itself.
    arrayPath.index[depth] = PlugPath::kNoIndex;
    // findValue only reads, and its result points into root, which the caller passed as
    // modifiable.
    Value* arrayValue = const_cast<Value*>(findValue(root, arrayPath));
    if (arrayValue == nullptr || arrayValue->array() == nullptr)
        return false;
    return std::get<ArrayValue>(arrayValue->content).remove(index);
}

void existingIndices(const Value& root, const PlugPath& path, std::vector<unsigned int>& out) {
    out.clear();
    const Value* value = findValue(root, path);
    if (value == nullptr || value->array() == nullptr)
        return;
    out = value->array()->indices;
}

Numeric canonical(const Attribute& attr, Numeric value) {
    auto toInt = [](double v) {
        // NaN compares unequal to itself and becomes 0.
        if (!(v == v))
            return 0.0;
        const double limit = static_cast<double>(std::numeric_limits<int>::max());
        // Clamps to the int range, then truncates toward zero: 3.7 gives 3, -3.7 gives -3 and 1e12
        // gives 2147483647.
        return std::trunc(std::max(-limit - 1, std::min(limit, v)));
    };
    switch (attr.numericType) {
    case MFnNumericData::kBoolean:
        // Only the first component is treated as a boolean, so 0.5 gives 1.
        value.v[0] = value.v[0] != 0 ? 1 : 0;
        break;
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kInt:
    case MFnNumericData::kInt64:
    case MFnNumericData::k2Short:
    case MFnNumericData::k3Short:
    case MFnNumericData::k2Int:
    case MFnNumericData::k3Int:
        for (double& v : value.v)
            v = toInt(v);
        break;
    case MFnNumericData::kFloat:
    case MFnNumericData::k2Float:
    case MFnNumericData::k3Float:
        for (double& v : value.v)
            v = static_cast<double>(static_cast<float>(v));
        break;
    // Other types, such as doubles, pass through unchanged.
    default:
        break;
    }
    return value;
}

} // namespace host_detail
