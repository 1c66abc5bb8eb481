#pragma once

// The 32-bit id that identifies a node or data type, across sessions and in scene files.
class MTypeId {
public:
    MTypeId() = default;
    MTypeId(unsigned int id) : value(id) {}
    // Legacy form: a prefix and an id within it.
    MTypeId(unsigned int prefix, unsigned int id) : value((prefix << 8) | (id & 0xffu)) {}

    unsigned int id() const { return value; }
    bool operator==(const MTypeId& other) const { return value == other.value; }
    bool operator!=(const MTypeId& other) const { return value != other.value; }

private:
    unsigned int value = 0;
};
