/*
 * Keeps one geometry override entry per drawn shape node, keyed by the node's address, made on
 * demand by entryFor and removed by forget, forgetAll and forgetCreator. Every removal goes
 * through retire. While a drawing is open (drawing above zero), retire holds the entry in retired;
 * otherwise the entry is destroyed at once. beginDrawing and endDrawing must be called in pairs.
 * The outermost endDrawing also retires entries whose shapes are no longer in the scene, then
 * destroys everything retired.
 */
#include "ShapeOverrides.h"

#include "DrawRegistry.h"
#include "ShapeEntry.h"

#include "../graph/Node.h"
#include "../graph/Scene.h"

namespace host_viewport {

ShapeEntry::ShapeEntry() : list(GeometryAccess::makeList(items)) {}

// Resetting in the body destroys the override before the member destructors run, so the entry's
// shape and item list still exist while the override's destructor runs.
ShapeEntry::~ShapeEntry() {
    geometryOverride.reset();
}

ShapeOverrides& ShapeOverrides::instance() {
    static ShapeOverrides overrides;
    return overrides;
}

// The scene is made first so that it is destroyed after the overrides, which hold its nodes.
ShapeOverrides::ShapeOverrides() {
    host_detail::Scene::instance();
}

ShapeOverrides::~ShapeOverrides() = default;

ShapeEntry* ShapeOverrides::find(const host_detail::Node& shape) const {
    const auto it = entries.find(&shape);
    return it != entries.end() ? it->second.get() : nullptr;
}

ShapeEntry* ShapeOverrides::entryFor(host_detail::Node& shape,
                                     const OverrideCreatorRecord& creator) {
    // An entry made by the same creator is reused as it is. An entry made by another creator is
    // taken out and retired before the new override is made.
    auto it = entries.find(&shape);
    if (it != entries.end() && it->second->creator == &creator)
        return it->second.get();
    if (it != entries.end()) {
        std::unique_ptr<ShapeEntry> previous = std::move(it->second);
        entries.erase(it);
        retire(std::move(previous));
    }
    // When the creator returns null, no entry is kept for the shape, and any earlier entry has
    // already been removed above.
    MHWRender::MPxGeometryOverride* made = creator.creator(shape.handle());
    if (made == nullptr)
        return nullptr;
    auto entry = std::make_unique<ShapeEntry>();
    entry->shape = shape.shared();
    entry->creator = &creator;
    entry->geometryOverride.reset(made);
    ShapeEntry* kept = entry.get();
    // The key is free here: either it was never present or it was erased above, so emplace always
    // inserts.
    entries.emplace(&shape, std::move(entry));
    return kept;
}

void ShapeOverrides::retire(std::unique_ptr<ShapeEntry> entry) {
    if (drawing > 0)
        retired.push_back(std::move(entry));
}

void ShapeOverrides::forget(const host_detail::Node& shape) {
    const auto it = entries.find(&shape);
    if (it == entries.end())
        return;
    std::unique_ptr<ShapeEntry> entry = std::move(it->second);
    entries.erase(it);
    retire(std::move(entry));
}

void ShapeOverrides::forgetAll() {
    // Taking the whole map first leaves entries empty while retire destroys the overrides. clear
    // puts the moved-from map in a known empty state.
    auto taken = std::move(entries);
    entries.clear();
    for (auto& entry : taken)
        retire(std::move(entry.second));
}

void ShapeOverrides::forgetCreator(const OverrideCreatorRecord* creator) {
    // Taken out first: deleting an override runs its code, which may delete nodes.
    std::vector<std::unique_ptr<ShapeEntry>> taken;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second->creator == creator) {
            taken.push_back(std::move(it->second));
            // erase returns the next iterator, so the loop does not increment after erasing.
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& entry : taken)
        retire(std::move(entry));
}

void ShapeOverrides::endDrawing() {
    // Nested drawings only count down; only the outermost end sweeps and destroys.
    if (--drawing > 0)
        return;
    // Entries of nodes that left the scene without telling (they are not drawn again).
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it->second->shape->inScene) {
            retired.push_back(std::move(it->second));
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    // Moving retired into a local empties the member before any entry is destroyed. The entries
    // die when done goes out of scope at the end of the function.
    auto done = std::move(retired);
    retired.clear();
}

} // namespace host_viewport
