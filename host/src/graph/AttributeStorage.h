#pragma once

// Custom storage of one top-level attribute of a node. A node type can give an array
// attribute its own representation (for example a flat vertex x influence matrix for a skin
// cluster's per-vertex weight lists), so that bulk operations on the node's own C++ side
// are single passes over flat memory, while plugs still reach each value element by element.
//
// Paths handed to a storage always start at its top-level attribute. Values are exchanged as
// Value trees: a leaf plug reads and writes a Numeric or a data MObject; a compound element
// reads as a CompoundValue and an array as an ArrayValue (used for undo snapshots and
// copying), so a storage must be able to build and accept those shapes too.

#include "Value.h"

#include <maya/MStatus.h>

#include <vector>

namespace host_detail {

class AttributeStorage {
public:
    virtual ~AttributeStorage() = default;

    // Copies the value at path into out; false when nothing is stored there (the reader
    // then uses the attribute's default).
    virtual bool read(const PlugPath& path, Value& out) const = 0;
    // Stores value at path, making missing elements on the way.
    virtual MStatus write(const PlugPath& path, const Value& value) = 0;
    // Makes the elements on the path exist (a connection was made to it).
    virtual void materialize(const PlugPath& path) = 0;
    // Removes the element the path ends at; false when it did not exist.
    virtual bool remove(const PlugPath& path) = 0;
    // Logical indices of the existing elements of the array the path ends at, ascending.
    virtual void indices(const PlugPath& path, std::vector<unsigned int>& out) const = 0;
    // The number of those elements, and the logical index of the one at a position of that
    // order (false beyond the end). Plugs walk arrays element by element through these, so a
    // storage answers them without listing the whole array.
    virtual unsigned int elementCount(const PlugPath& path) const;
    virtual bool elementAt(const PlugPath& path, unsigned int physical,
                           unsigned int& logical) const;
};

// The default: a Value tree.
class TreeStorage : public AttributeStorage {
public:
    bool read(const PlugPath& path, Value& out) const override;
    MStatus write(const PlugPath& path, const Value& value) override;
    void materialize(const PlugPath& path) override;
    bool remove(const PlugPath& path) override;
    void indices(const PlugPath& path, std::vector<unsigned int>& out) const override;
    unsigned int elementCount(const PlugPath& path) const override;
    bool elementAt(const PlugPath& path, unsigned int physical,
                   unsigned int& logical) const override;

    Value root;
};

} // namespace host_detail
