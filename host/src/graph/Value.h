#pragma once

// Stored attribute values. A node keeps one Value per top-level attribute; array attributes
// hold their existing elements sparsely (sorted logical indices beside their values), compound
// attributes one value per child. Unset values (monostate) read as the attribute's default.

#include <maya/MObject.h>
#include <maya/MPlug.h>

#include <variant>
#include <vector>

namespace host_detail {

class Attribute;
class Value;

struct Numeric {
    double v[4] = {0, 0, 0, 0};
};

struct ArrayValue {
    std::vector<unsigned int> indices; // ascending
    std::vector<Value> values;         // values[i] belongs to indices[i]

    // Position of the element with that logical index, or -1.
    long find(unsigned int logicalIndex) const;
    Value& element(unsigned int logicalIndex); // inserted when missing
    bool remove(unsigned int logicalIndex);
};

struct CompoundValue {
    std::vector<Value> children;
};

class Value {
public:
    Value() = default;
    explicit Value(const Numeric& n) : content(n) {}
    explicit Value(const MObject& data) : content(data) {}

    bool isUnset() const { return std::holds_alternative<std::monostate>(content); }
    const Numeric* numeric() const { return std::get_if<Numeric>(&content); }
    const MObject* data() const { return std::get_if<MObject>(&content); }
    const ArrayValue* array() const { return std::get_if<ArrayValue>(&content); }
    const CompoundValue* compound() const { return std::get_if<CompoundValue>(&content); }
    ArrayValue& makeArray();
    CompoundValue& makeCompound(unsigned int childCount);

    std::variant<std::monostate, Numeric, MObject, ArrayValue, CompoundValue> content;
};

// Plug paths over a top-level value. The path's levels are walked from the top-level attribute
// down; an array level without an index addresses the whole array and must be the last level.
const Value* findValue(const Value& root, const PlugPath& path);
// The value at path, made (with its elements and compounds) when missing; null for a path
// with a missing array index above its last level.
Value* makeValue(Value& root, const PlugPath& path);
// Removes the array element the path ends at; false when there was none.
bool removeElement(Value& root, const PlugPath& path);
// Logical indices of the existing elements of the array the path ends at.
void existingIndices(const Value& root, const PlugPath& path, std::vector<unsigned int>& out);

// Converts numbers to what the attribute stores (ints truncate, booleans become 0 or 1,
// floats round to single precision), so reads give back exactly what was stored.
Numeric canonical(const Attribute& attr, Numeric value);

} // namespace host_detail
