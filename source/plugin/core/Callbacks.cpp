/*
 * Builds each notification as one Python line from a template and runs it in the host's
 * interpreter, with no echo and no undo entry. Arguments become double-quoted string literals
 * joined by commas. Only the stylus query reads an answer back; every other callback ignores its
 * outcome.
 */
#include "core/Callbacks.h"

#include "core/paintcontext/ActivePaintTool.h"

#include <maya/MGlobal.h>

#include <string>

namespace Callbacks {

namespace {

// ^1s takes the function name and ^2s the already formatted argument list, as MString::format
// fills them.
const char* const CALLBACK_TEMPLATE =
    "from Vardel2 import pluginCallbacks; pluginCallbacks.^1s(^2s)";

MString callbackScript(const MString& name, const MString& argumentText) {
    MString script;
    script.format(CALLBACK_TEMPLATE, name, argumentText);
    return script;
}

// Backslashes and double quotes get a backslash before them, so a"b becomes "a\"b" and the text
// reaches Python unchanged.
MString quoted(const MString& text) {
    std::string result = "\"";
    for (const char c : std::string(text.asChar(), text.length())) {
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    result += '"';
    // The length is passed explicitly, so the result is not cut short at the first null character.
    return MString(result.c_str(), static_cast<int>(result.size()));
}

} // namespace

void runCallback(const MString& name, const MString& argumentText) {
    // The user interface may not be loaded: a failing callback changes nothing here.
    static_cast<void>(
        MGlobal::executePythonCommand(callbackScript(name, argumentText), false, false));
}

MString formatArgs(const std::vector<MString>& texts) {
    MString result;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The separator goes before every text but the first: {a, b} gives "a", "b".
        if (i > 0)
            result += ", ";
        result += quoted(texts[i]);
    }
    return result;
}

void currentPaintTargetChanged() {
    // The script package is told first, then the running paint tool, if any, refreshes its own
    // state.
    runCallback("currentPaintTargetChanged");
    if (ActivePaintTool* tool = ActivePaintTool::current())
        tool->currentPaintTargetChanged();
}

void toolSettingsChanged() {
    runCallback("tool_settings_changed");
}

void paintToolStarted() {
    runCallback("paintToolStarted");
}

void paintToolStopped() {
    runCallback("paintToolStopped");
}

void initializeInfluencesMirrorMapping(const MString& meshName) {
    runCallback("initializeInfluencesMirrorMapping", formatArgs({meshName}));
}

void displayNodeCreated(const MString& nodeName) {
    runCallback("display_node_created", formatArgs({nodeName}));
}

// This uses the overload that returns the script's result as text. Failure, or a reply that does
// not read as a float, gives 0.
float getStylusPressure() {
    MString result;
    const MStatus status = MGlobal::executePythonCommand(
        callbackScript("getStylusIntensity", MString()), result, false, false);
    if (!status || !result.isFloat())
        return 0.0F;
    return result.asFloat();
}

} // namespace Callbacks
