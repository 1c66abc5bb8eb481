#pragma once

// The geometry override of every shape that has been drawn, with its render item list and
// geometry, kept across redraws. An entry goes when its shape leaves the scene (deletion, undo
// of its creation, a new or opened scene) or its creator is deregistered; a shape that comes
// back (undo of a deletion) gets a new override at its next redraw. Entries that go while the
// view is drawing are deleted when the drawing ends: their code may be running.

#include <memory>
#include <unordered_map>
#include <vector>

namespace host_detail {
class Node;
}

namespace host_viewport {

struct OverrideCreatorRecord;
struct ShapeEntry;

class ShapeOverrides {
public:
    static ShapeOverrides& instance();
    ~ShapeOverrides();

    ShapeEntry* find(const host_detail::Node& shape) const;
    // The shape's entry, made with the creator when there is none (null when the creator
    // makes no override). An entry of another creator is replaced.
    ShapeEntry* entryFor(host_detail::Node& shape, const OverrideCreatorRecord& creator);

    // The node left the scene.
    void forget(const host_detail::Node& shape);
    // Every node left the scene.
    void forgetAll();
    void forgetCreator(const OverrideCreatorRecord* creator);

    void beginDrawing() { ++drawing; }
    void endDrawing();

    std::size_t size() const { return entries.size(); }

private:
    ShapeOverrides();
    void retire(std::unique_ptr<ShapeEntry> entry);

    std::unordered_map<const host_detail::Node*, std::unique_ptr<ShapeEntry>> entries;
    std::vector<std::unique_ptr<ShapeEntry>> retired;
    int drawing = 0;
};

} // namespace host_viewport
