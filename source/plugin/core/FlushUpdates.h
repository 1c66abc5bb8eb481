#pragma once

// Scope of an edit: while any scope is open on a manager, changes only accumulate; when the
// outermost one closes, the flattener mixes and writes them once. Commands wrap everything they
// do in one, so a command that edits many layers mixes once.

class SkinLayerManager;

class FlushUpdates {
public:
    explicit FlushUpdates(SkinLayerManager& manager);
    ~FlushUpdates();
    FlushUpdates(const FlushUpdates&) = delete;
    FlushUpdates& operator=(const FlushUpdates&) = delete;

private:
    SkinLayerManager& manager;
};
