#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>

namespace MHWRender {

class MShaderManager;

// Drawing back ends a geometry override may support; this host draws with none of them but
// reports what an override answers.
enum DrawAPI {
    kNone = 0,
    kOpenGL = 1 << 0,
    kDirectX11 = 1 << 1,
    kOpenGLCoreProfile = 1 << 2,
    kAllDevices = kOpenGL | kDirectX11 | kOpenGLCoreProfile
};

// The view's renderer: hands out the shader manager and takes requests to redraw a shape's
// geometry.
class MRenderer {
public:
    // Always the same renderer; never null.
    static MRenderer* theRenderer(bool initializeRenderer = true);

    // Records that the shape's geometry must be filled again at the next redraw. Asks for no
    // redraw of its own.
    static void setGeometryDrawDirty(const MObject& object, bool topologyChanged = true);

    const MShaderManager* getShaderManager() const;

    MRenderer(const MRenderer&) = delete;
    MRenderer& operator=(const MRenderer&) = delete;

private:
    MRenderer() = default;
    friend struct RendererAccess;
};

} // namespace MHWRender
