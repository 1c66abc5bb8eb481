#pragma once

// Nesting count of the open update scopes of one manager. Mixing waits while it is above zero;
// the step back to zero mixes, writes and redraws.

#include <cstdint>

class SkinLayerManager;

class FlattenerSuspendState {
public:
    explicit FlattenerSuspendState(SkinLayerManager& manager) : manager(manager) {}
    FlattenerSuspendState(const FlattenerSuspendState&) = delete;
    FlattenerSuspendState& operator=(const FlattenerSuspendState&) = delete;

    void addRef();
    void removeRef();
    std::int32_t getRefCount() const { return refCount; }

private:
    SkinLayerManager& manager;
    std::int32_t refCount = 0;
};
