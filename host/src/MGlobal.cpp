#include <maya/MGlobal.h>

#include "graph/Display.h"
#include "graph/Scene.h"

#include <iostream>
#include <utility>

namespace host_detail {

namespace {

void writeToStandardOutput(DisplayKind kind, const std::string& text) {
    std::cout << displayLine(kind, text) << '\n' << std::flush;
}

DisplaySink& currentSink() {
    static DisplaySink sink = writeToStandardOutput;
    return sink;
}

} // namespace

std::string displayLine(DisplayKind kind, const std::string& text) {
    switch (kind) {
    case DisplayKind::kWarning:
        return "// Warning: " + text + " //";
    case DisplayKind::kError:
        return "// Error: " + text + " //";
    case DisplayKind::kInfo:
        break;
    }
    return text;
}

DisplaySink setDisplaySink(DisplaySink sink) {
    DisplaySink previous = std::move(currentSink());
    currentSink() = sink ? std::move(sink) : DisplaySink(writeToStandardOutput);
    return previous;
}

void display(DisplayKind kind, const std::string& text) {
    currentSink()(kind, text);
}

} // namespace host_detail

MStatus MGlobal::getActiveSelectionList(MSelectionList& dest, bool) {
    dest = host_detail::Scene::instance().activeSelection;
    return MS::kSuccess;
}

MStatus MGlobal::setActiveSelectionList(const MSelectionList& src, ListAdjustment mode) {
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
        MSelectionList combined = src;
        combined.merge(active, MSelectionList::kMergeNormal);
        active = combined;
        break;
    }
    }
    return MS::kSuccess;
}

MStatus MGlobal::getSelectionListByName(const MString& name, MSelectionList& list) {
    list.clear();
    return list.add(name);
}

MStatus MGlobal::selectByName(const MString& name, ListAdjustment mode) {
    MSelectionList list;
    const MStatus status = list.add(name);
    if (!status)
        return status;
    return setActiveSelectionList(list, mode);
}

MStatus MGlobal::clearSelectionList() {
    host_detail::Scene::instance().activeSelection.clear();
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
