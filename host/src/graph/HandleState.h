#pragma once

// What an MDataHandle refers to: a value, and optionally the node plug it writes into.

#include "Node.h"
#include "Value.h"

#include <maya/MDataHandle.h>
#include <maya/MMatrix.h>
#include <maya/MString.h>

#include <memory>

namespace host_detail {

struct HandleState {
    std::shared_ptr<Node> node;
    PlugPath path;
    Value value;
    // Writes go into the node's storage as they happen (outputs during compute).
    bool writeThrough = false;
    Node::ReferenceCache& cache() const { return node->referenceCache(path); }
};

struct HandleAccess {
    static MDataHandle make(Node& node, const PlugPath& path, Value value, bool writeThrough) {
        MDataHandle handle;
        handle.state = std::make_shared<HandleState>();
        handle.state->node = node.shared();
        handle.state->path = path;
        handle.state->value = std::move(value);
        handle.state->writeThrough = writeThrough;
        return handle;
    }
    static HandleState& state(const MDataHandle& handle) { return *handle.state; }
};

} // namespace host_detail
