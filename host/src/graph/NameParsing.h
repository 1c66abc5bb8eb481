#pragma once

// Reading object, plug and component names ("node", "|a|b", "node.attr[2].child",
// "mesh.vtx[3:7]") as scripts and selection lists write them.

#include <maya/MObject.h>
#include <maya/MPlug.h>
#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace host_detail {

class Node;

// '*' matches any run of characters, '?' any one character.
bool globMatch(const std::string& pattern, const std::string& text);

struct ParsedName {
    enum Kind { kNode, kPlug, kComponent } kind = kNode;
    Node* node = nullptr;
    MPlug plug;                              // kPlug
    MFn::Type componentKind = MFn::kInvalid; // kComponent
    std::vector<int> elements;               // kComponent
};

// Fails with kInvalidParameter (with a text saying what is wrong) for a name that names
// nothing. Component ranges are limited to kMaxComponentRange elements.
MStatus parseName(const std::string& text, ParsedName& out);

constexpr long kMaxComponentRange = 1L << 24;

// "vtx", "e", "f" for the component kinds, null for others.
const char* componentKeyword(MFn::Type kind);
// "3", "3:7" runs for sorted elements: "vtx[3:7]" style bracket contents, one per run.
std::vector<std::string> componentRuns(std::vector<int> elements);

} // namespace host_detail
