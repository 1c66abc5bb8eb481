#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

namespace host_viewport {
struct ShaderState;
struct ShaderAccess;
} // namespace host_viewport

namespace MHWRender {

// A shader handed out by the shader manager. This host does not shade with it: it keeps the
// stock number, the transparency flag and the float parameters set on it, which redraws
// report and the software picture reads (the solid colour of line items).
class MShaderInstance {
public:
    // Float parameters of one to sixteen values; this host keeps every name it is given.
    MStatus setParameter(const MString& parameterName, const float* value);
    MStatus setParameter(const MString& parameterName, float value);
    MStatus setIsTransparent(bool value);
    bool isTransparent() const;

    MShaderInstance(const MShaderInstance&) = delete;
    MShaderInstance& operator=(const MShaderInstance&) = delete;

private:
    friend struct host_viewport::ShaderAccess;
    MShaderInstance() = default;
    ~MShaderInstance();
    host_viewport::ShaderState* state = nullptr;
};

class MShaderManager {
public:
    // Numbers as the host's shader library numbers them; this host recognises 10 (solid colour,
    // parameters "solidColor" and "lineWidth") and 18 (colour per vertex); any other number
    // gives a shader without parameters.
    enum MStockShader {
        k3dSolidShader = 10,
        k3dCPVSolidShader = 18,
    };

    // A new instance the caller releases with releaseShader (render items keep their own copy
    // of what was assigned to them).
    MShaderInstance* getStockShader(MStockShader shaderId, void* preCb = nullptr,
                                    void* postCb = nullptr, bool useCache = true) const;
    void releaseShader(MShaderInstance* shader) const;

    MShaderManager(const MShaderManager&) = delete;
    MShaderManager& operator=(const MShaderManager&) = delete;

private:
    friend struct host_viewport::ShaderAccess;
    MShaderManager() = default;
};

} // namespace MHWRender
