/*
 * Implements the MGlobal calls on top of the host's scene, display and command engine. Selection
 * calls read and write the active and hilite lists kept on the Scene singleton, and active-list
 * changes are reported to SelectionEvents before the list is touched. Info, warning and error
 * messages all pass through one replaceable sink, which writes formatted lines to standard output
 * until another is installed. The typed executeCommand overloads share one path: runForResult runs
 * the script, and execute hands the result to a per-overload conversion lambda. Python commands go
 * to PythonBridge instead of the command engine.
 */
#include <maya/MGlobal.h>

#include "PrintableText.h"
#include "commands/CommandEngine.h"
#include "commands/PythonBridge.h"
#include "graph/Display.h"
#include "graph/Scene.h"
#include "selection/richSelection.h"
#include "viewport/SelectionEvents.h"

#include <iostream>
#include <string_view>
#include <utility>

namespace host_detail {

namespace {

// Default sink: formats the message with displayLine and flushes after every line.
void writeToStandardOutput(DisplayKind kind, const std::string& text) {
    std::cout << displayLine(kind, text) << '\n' << std::flush;
}

// A function-local static is built on first use, so display works even when it is called before
// any other setup; it holds writeToStandardOutput until setDisplaySink replaces it.
DisplaySink& currentSink() {
    static DisplaySink sink = writeToStandardOutput;
    return sink;
}

} // namespace

// Warnings and errors are wrapped in "// Warning: ... //" or "// Error: ... //" around the
// singleLine form of the text; info text is returned unchanged.
std::string displayLine(DisplayKind kind, const std::string& text) {
    switch (kind) {
    case DisplayKind::kWarning:
        return "// Warning: " + singleLine(text) + " //";
    case DisplayKind::kError:
        return "// Error: " + singleLine(text) + " //";
    case DisplayKind::kInfo:
        break;
    }
    return text;
}

// An empty sink puts the standard-output writer back, so currentSink never holds an empty function
// and display can call it without checking. The old sink is returned so the caller can restore it
// later.
DisplaySink setDisplaySink(DisplaySink sink) {
    DisplaySink previous = std::move(currentSink());
    currentSink() = sink ? std::move(sink) : DisplaySink(writeToStandardOutput);
    return previous;
}

void display(DisplayKind kind, const std::string& text) {
    currentSink()(kind, text);
}

} // namespace host_detail

// The second argument is ignored; the caller always gets a copy of the whole active list.
MStatus MGlobal::getActiveSelectionList(MSelectionList& dest, bool) {
    dest = host_detail::Scene::instance().activeSelection;
    return MS::kSuccess;
}

// The change is noted on every call, before the list is altered, even when src is empty. Any
// ListAdjustment not handled below leaves the list as it was but still returns success.
MStatus MGlobal::setActiveSelectionList(const MSelectionList& src, ListAdjustment mode) {
    host_viewport::SelectionEvents::instance().noteChange();
    MSelectionList& active = host_detail::Scene::instance().activeSelection;
    switch (mode) {
    case kReplaceList:
        active = src;
        break;
    case kAddToList:
        active.merge(src, MSelectionList::kMergeNormal);
        break;
    case kXORWithList:
        active.merge(src, MSelectionList::kXORWithList);
        break;
    case kRemoveFromList:
        active.merge(src, MSelectionList::kRemoveFromList);
        break;
    case kAddToHeadOfList: {
        // Starting from src and merging the old list after it puts the new items at the front,
        // which is what head-of-list means here.
        MSelectionList combined = src;
        combined.merge(active, MSelectionList::kMergeNormal);
        active = combined;
        break;
    }
    }
    return MS::kSuccess;
}

// The list is cleared first, so on return it holds only what name matched, and add's status is
// passed through.
MStatus MGlobal::getSelectionListByName(const MString& name, MSelectionList& list) {
    list.clear();
    return list.add(name);
}

MStatus MGlobal::selectByName(const MString& name, ListAdjustment mode) {
    MSelectionList list;
    const MStatus status = list.add(name);
    // If the name resolves to nothing, the active list is untouched and no change is noted.
    if (!status)
        return status;
    return setActiveSelectionList(list, mode);
}

MStatus MGlobal::clearSelectionList() {
    // Noted like any other change so that listeners see the selection go empty.
    host_viewport::SelectionEvents::instance().noteChange();
    host_detail::Scene::instance().activeSelection.clear();
    return MS::kSuccess;
}

MStatus MGlobal::setHiliteList(const MSelectionList& list) {
    // Unlike the active list, the hilite list is replaced without notifying SelectionEvents.
    host_detail::Scene::instance().hiliteList = list;
    return MS::kSuccess;
}

MStatus MGlobal::getHiliteList(MSelectionList& list) {
    list = host_detail::Scene::instance().hiliteList;
    return MS::kSuccess;
}

MStatus MGlobal::getRichSelection(MRichSelection& dest, bool defaultToActiveSelection) {
    const auto& settings = host_detail::SoftSelectionSettings::instance();
    // Fails only when soft selection and symmetry are both off and the caller did not ask to fall
    // back. In every other case the active selection is expanded by the current settings into the
    // main and symmetry parts.
    if (!settings.enabled && !settings.symmetry && !defaultToActiveSelection) {
        dest.clear();
        return MStatus(MS::kNotFound, "no rich selection: soft selection and symmetry are off");
    }
    host_detail::buildRichSelection(host_detail::Scene::instance().activeSelection, settings,
                                    dest.mainPart, dest.symmetryPart);
    return MS::kSuccess;
}

void MGlobal::displayInfo(const MString& text) {
    host_detail::display(host_detail::DisplayKind::kInfo, text.str());
}

void MGlobal::displayWarning(const MString& text) {
    host_detail::display(host_detail::DisplayKind::kWarning, text.str());
}

void MGlobal::displayError(const MString& text) {
    host_detail::display(host_detail::DisplayKind::kError, text.str());
}

namespace {

using host_script::ResultValue;

MStatus runForResult(const MString& command, bool displayEnabled, bool undoEnabled,
                     ResultValue& result) {
    // The run fills result; the returned status is the engine's own status.
    host_commands::RunOptions options;
    options.display = displayEnabled;
    options.undoEnabled = undoEnabled;
    // The length is known: a pasted weight list must not be measured again.
    return host_commands::runScript(std::string_view(command.asChar(), command.length()), options,
                                    &result);
}

// Returned when the command ran but its result cannot be converted to the caller's type; the
// command's effects are not undone.
const MStatus kWrongResultKind(MS::kInvalidParameter, "the command's result is of another kind");

// Numbers convert as the host converts them for scripts: an int reads as a double, a
// boolean as an int; texts stay texts.
bool toNumber(const ResultValue& value, double& out) {
    // Arrays, texts and any other kind return false and leave out unchanged.
    if (const bool* b = std::get_if<bool>(&value))
        out = *b ? 1.0 : 0.0;
    else if (const int* i = std::get_if<int>(&value))
        out = *i;
    else if (const double* d = std::get_if<double>(&value))
        out = *d;
    else
        return false;
    return true;
}

// A failed run returns its own status and never calls convert, so result keeps its previous value.
// When conversion succeeds, the run's status is returned with its message intact.
template <typename Result, typename Convert>
MStatus execute(const MString& command, Result& result, bool displayEnabled, bool undoEnabled,
                Convert convert) {
    ResultValue value;
    const MStatus status = runForResult(command, displayEnabled, undoEnabled, value);
    if (!status)
        return status;
    return convert(value, result) ? status : kWrongResultKind;
}

} // namespace

// For callers that want only the status; the result value is thrown away.
MStatus MGlobal::executeCommand(const MString& command, bool displayEnabled, bool undoEnabled) {
    ResultValue value;
    return runForResult(command, displayEnabled, undoEnabled, value);
}

// Any kind, including an empty result, is formatted as text, so this overload never reports a
// wrong kind.
MStatus MGlobal::executeCommand(const MString& command, MString& result, bool displayEnabled,
                                bool undoEnabled) {
    return execute(command, result, displayEnabled, undoEnabled,
                   [](const ResultValue& value, MString& out) {
                       out = host_script::formatValue(value).c_str();
                       return true;
                   });
}

// A text array is copied as it is. Any other value that carries a result becomes a one-element
// array of its formatted text. No result gives an empty array and still succeeds.
MStatus MGlobal::executeCommand(const MString& command, MStringArray& result, bool displayEnabled,
                                bool undoEnabled) {
    return execute(command, result, displayEnabled, undoEnabled,
                   [](const ResultValue& value, MStringArray& out) {
                       out.clear();
                       if (const MStringArray* texts = std::get_if<MStringArray>(&value))
                           out = *texts;
                       else if (host_script::hasResult(value))
                           out.append(MString(host_script::formatValue(value).c_str()));
                       return true;
                   });
}

// A double is rejected so that a fractional result is never truncated silently. A bool or int is
// accepted, so true gives 1.
MStatus MGlobal::executeCommand(const MString& command, int& result, bool displayEnabled,
                                bool undoEnabled) {
    return execute(command, result, displayEnabled, undoEnabled,
                   [](const ResultValue& value, int& out) {
                       double number = 0.0;
                       if (std::holds_alternative<double>(value) || !toNumber(value, number))
                           return false;
                       out = static_cast<int>(number);
                       return true;
                   });
}

// An int array is copied; otherwise the same single-value rule as the int overload applies, which
// gives a one-element array. Doubles and other arrays are rejected.
MStatus MGlobal::executeCommand(const MString& command, MIntArray& result, bool displayEnabled,
                                bool undoEnabled) {
    return execute(command, result, displayEnabled, undoEnabled,
                   [](const ResultValue& value, MIntArray& out) {
                       out.clear();
                       if (const MIntArray* ints = std::get_if<MIntArray>(&value)) {
                           out = *ints;
                           return true;
                       }
                       double number = 0.0;
                       if (std::holds_alternative<double>(value) || !toNumber(value, number))
                           return false;
                       out.append(static_cast<int>(number));
                       return true;
                   });
}

// Accepts bool, int or double, for example true gives 1.0; arrays and texts are rejected.
MStatus MGlobal::executeCommand(const MString& command, double& result, bool displayEnabled,
                                bool undoEnabled) {
    return execute(command, result, displayEnabled, undoEnabled,
                   [](const ResultValue& value, double& out) { return toNumber(value, out); });
}

// An int array is widened element by element, so {1, 2} becomes {1.0, 2.0}. A single number
// becomes a one-element array. Text results are rejected.
MStatus MGlobal::executeCommand(const MString& command, MDoubleArray& result, bool displayEnabled,
                                bool undoEnabled) {
    return execute(command, result, displayEnabled, undoEnabled,
                   [](const ResultValue& value, MDoubleArray& out) {
                       out.clear();
                       if (const MDoubleArray* doubles = std::get_if<MDoubleArray>(&value)) {
                           out = *doubles;
                           return true;
                       }
                       if (const MIntArray* ints = std::get_if<MIntArray>(&value)) {
                           for (unsigned int i = 0; i < ints->length(); ++i)
                               out.append((*ints)[i]);
                           return true;
                       }
                       double number = 0.0;
                       if (!toNumber(value, number))
                           return false;
                       out.append(number);
                       return true;
                   });
}

// status is optional. On a failed run the result is the default-constructed MString.
MString MGlobal::executeCommandStringResult(const MString& command, bool displayEnabled,
                                            bool undoEnabled, MStatus* status) {
    MString result;
    const MStatus outcome = executeCommand(command, result, displayEnabled, undoEnabled);
    if (status != nullptr)
        *status = outcome;
    return result;
}

// Wraps the result-taking overload and discards its text.
MStatus MGlobal::executePythonCommand(const MString& command, bool displayEnabled,
                                      bool undoEnabled) {
    MString result;
    return executePythonCommand(command, result, displayEnabled, undoEnabled);
}

// The undo flag is ignored. An error is shown only when display is enabled, and result is set from
// the bridge's text even when the run fails.
MStatus MGlobal::executePythonCommand(const MString& command, MString& result, bool displayEnabled,
                                      bool) {
    std::string text;
    const MStatus status = host_commands::PythonBridge::run(command.asChar(), text);
    if (!status && displayEnabled)
        displayError(status.errorString());
    result = text.c_str();
    return status;
}

// Same pattern as executeCommandStringResult, but for Python.
MString MGlobal::executePythonCommandStringResult(const MString& command, bool displayEnabled,
                                                  bool undoEnabled, MStatus* status) {
    MString result;
    const MStatus outcome = executePythonCommand(command, result, displayEnabled, undoEnabled);
    if (status != nullptr)
        *status = outcome;
    return result;
}
