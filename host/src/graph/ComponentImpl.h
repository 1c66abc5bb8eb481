#pragma once

// Components: a set of element indices of one kind (mesh vertices, edges, faces), with
// optional per-element weights (soft selection).

#include "ObjectImpl.h"

#include <vector>

namespace host_detail {

class ComponentImpl : public ObjectImpl {
public:
    explicit ComponentImpl(MFn::Type kind) : kind(kind) {}
    MFn::Type apiType() const override { return kind; }

    MFn::Type kind;
    std::vector<int> elements;  // in the order they were added, no duplicates kept by merge
    std::vector<float> weights; // empty, or one per element
    // A complete component stands for elements 0..n-1 of its object (elements lists them
    // too), so bulk consumers can skip reading the list.
    bool complete = false;
};

inline ComponentImpl* componentOf(const MObject& object) {
    return ObjectAccess::as<ComponentImpl>(object);
}

} // namespace host_detail
