/*
 * Backs the renderer singleton and its shader manager. Each setGeometryDrawDirty call is recorded
 * in a process-wide log that counts every request and keeps only the latest kKept.
 */
#include <maya/MViewport2Renderer.h>

#include "GeometryDrawDirty.h"
#include "ShaderState.h"

#include "../graph/ObjectImpl.h"

namespace host_viewport {

GeometryDrawDirty& GeometryDrawDirty::instance() {
    static GeometryDrawDirty requests;
    return requests;
}

void GeometryDrawDirty::note(const MObject& object, bool topologyChanged) {
    ++total;
    requests.push_back({host_detail::ObjectAccess::impl(object), topologyChanged});
    // With kKept at 64, the 65th request drops the first one, while total keeps counting.
    if (requests.size() > kKept)
        requests.pop_front();
}

void GeometryDrawDirty::clear() {
    requests.clear();
    total = 0;
}

} // namespace host_viewport

namespace MHWRender {

struct RendererAccess {
    static MRenderer& renderer() {
        // One renderer serves the process, made on the first call whatever argument theRenderer
        // gets.
        static MRenderer theOne;
        return theOne;
    }
};

MRenderer* MRenderer::theRenderer(bool) {
    return &RendererAccess::renderer();
}

void MRenderer::setGeometryDrawDirty(const MObject& object, bool topologyChanged) {
    host_viewport::GeometryDrawDirty::instance().note(object, topologyChanged);
}

const MShaderManager* MRenderer::getShaderManager() const {
    return &host_viewport::ShaderAccess::manager();
}

} // namespace MHWRender
