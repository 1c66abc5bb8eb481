/*
 * Gives shader instances their host state. A stock shader starts with the stock's own parameters;
 * setParameter edits a known parameter in place and appends a new name at the end, so find scans
 * parameters in the order they became known. Each instance owns its state, and releaseShader
 * deletes the instance.
 */
#include <maya/MShaderManager.h>

#include "ShaderState.h"

#include <algorithm>

namespace host_viewport {

ShaderParameter* ShaderState::find(const std::string& name) {
    for (ShaderParameter& parameter : parameters) {
        if (parameter.name == name)
            return &parameter;
    }
    return nullptr;
}

const ShaderParameter* ShaderState::find(const std::string& name) const {
    // The const lookup reuses the non-const one and changes nothing.
    return const_cast<ShaderState*>(this)->find(name);
}

ShaderState stockShaderState(int stock) {
    ShaderState state;
    state.stock = stock;
    if (stock == MHWRender::MShaderManager::k3dSolidShader) {
        state.parameters.push_back({"solidColor", {1.0F, 1.0F, 1.0F, 1.0F}});
        state.parameters.push_back({"lineWidth", {1.0F, 1.0F}});
    }
    return state;
}

MHWRender::MShaderInstance* ShaderAccess::make(int stock) {
    auto* shader = new MHWRender::MShaderInstance;
    // Each instance gets its own copy of the stock state, so a parameter set on one instance does
    // not reach the others.
    shader->state = new ShaderState(stockShaderState(stock));
    return shader;
}

const MHWRender::MShaderManager& ShaderAccess::manager() {
    static const MHWRender::MShaderManager shaders;
    return shaders;
}

} // namespace host_viewport

namespace MHWRender {

namespace {

// Parameters hold one to sixteen floats.
constexpr std::size_t kMaxParameterValues = 16;

} // namespace

MShaderInstance::~MShaderInstance() {
    delete state;
}

// A pointer carries no count: a parameter already known (a stock one, or one set before) takes
// as many values as it has, a new name one value.
MStatus MShaderInstance::setParameter(const MString& parameterName, const float* value) {
    // value is checked before the name, so a null pointer with an empty name reports the missing
    // value.
    if (value == nullptr)
        return MStatus(MS::kInvalidParameter, "no parameter value");
    if (parameterName.length() == 0)
        return MStatus(MS::kInvalidParameter, "the parameter needs a name");
    host_viewport::ShaderParameter* parameter = state->find(parameterName.str());
    if (parameter == nullptr) {
        state->parameters.push_back({parameterName.str(), {*value}});
        return MS::kSuccess;
    }
    // The existing size decides how many floats are read from value, capped at 16: solidColor
    // reads four, while a name first set through the float overload reads one.
    const std::size_t count = std::min(parameter->values.size(), kMaxParameterValues);
    parameter->values.assign(value, value + count);
    return MS::kSuccess;
}

MStatus MShaderInstance::setParameter(const MString& parameterName, float value) {
    if (parameterName.length() == 0)
        return MStatus(MS::kInvalidParameter, "the parameter needs a name");
    host_viewport::ShaderParameter* parameter = state->find(parameterName.str());
    if (parameter == nullptr) {
        state->parameters.push_back({parameterName.str(), {value}});
        return MS::kSuccess;
    }
    // A new name starts with one value, but a known parameter with several values is refused here
    // rather than partly overwritten, for example lineWidth with its two values.
    if (parameter->values.size() != 1)
        return MStatus(MS::kInvalidParameter,
                       MString("the parameter takes several values: ") + parameterName);
    parameter->values[0] = value;
    return MS::kSuccess;
}

MStatus MShaderInstance::setIsTransparent(bool value) {
    state->transparent = value;
    return MS::kSuccess;
}

bool MShaderInstance::isTransparent() const {
    return state->transparent;
}

MShaderInstance* MShaderManager::getStockShader(MStockShader shaderId, void*, void*, bool) const {
    // Every call makes a new instance, which the caller hands back through releaseShader.
    return host_viewport::ShaderAccess::make(static_cast<int>(shaderId));
}

void MShaderManager::releaseShader(MShaderInstance* shader) const {
    host_viewport::ShaderAccess::destroy(shader);
}

} // namespace MHWRender
