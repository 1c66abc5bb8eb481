#pragma once

// What MRenderer::setGeometryDrawDirty was told: this view fills a shape's geometry when its
// override says a stream is dirty, so the requests are only recorded (a count and the latest
// few), for tests and diagnostics. They ask for no redraw.

#include <maya/MObject.h>

#include <cstddef>
#include <deque>
#include <memory>

namespace host_detail {
class ObjectImpl;
}

namespace host_viewport {

struct GeometryDrawDirtyRequest {
    // Weakly held: a request keeps no deleted node (and so no plug-in's node type) alive.
    std::weak_ptr<host_detail::ObjectImpl> object;
    bool topologyChanged = true;
};

class GeometryDrawDirty {
public:
    static GeometryDrawDirty& instance();
    static constexpr std::size_t kKept = 64;

    void note(const MObject& object, bool topologyChanged);
    unsigned long count() const { return total; }
    // The latest requests, oldest first (at most kKept).
    const std::deque<GeometryDrawDirtyRequest>& latest() const { return requests; }
    void clear();

private:
    std::deque<GeometryDrawDirtyRequest> requests;
    unsigned long total = 0;
};

} // namespace host_viewport
