#pragma once

// What a shader instance holds in this host: the stock shader's number, the transparency flag
// and its float parameters in the order they became known (the stock shader's own first).

#include <maya/MShaderManager.h>

#include <string>
#include <vector>

namespace host_viewport {

struct ShaderParameter {
    std::string name;
    std::vector<float> values;
};

struct ShaderState {
    int stock = 0;
    bool transparent = false;
    std::vector<ShaderParameter> parameters;

    ShaderParameter* find(const std::string& name);
    const ShaderParameter* find(const std::string& name) const;
};

// A stock shader's state as getStockShader hands it out: 10 has "solidColor" (four values)
// and "lineWidth" (two), every other number no parameters.
ShaderState stockShaderState(int stock);

struct ShaderAccess {
    static MHWRender::MShaderInstance* make(int stock);
    static void destroy(MHWRender::MShaderInstance* shader) { delete shader; }
    static const ShaderState& state(const MHWRender::MShaderInstance& shader) {
        return *shader.state;
    }
    static const MHWRender::MShaderManager& manager();
};

} // namespace host_viewport
