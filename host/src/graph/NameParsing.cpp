/*
 * Parses node, plug and component names and formats component index runs. parseName resolves the
 * text before the first dot as a node, splits the rest into segments of a name with an optional
 * [index] or [first:last], and then either reads a lone indexed vtx, e or f segment as a mesh
 * component range or walks the segments down the attribute tree to build a plug path. globMatch is
 * an iterative wildcard matcher, and componentRuns turns element lists back into the run strings
 * used inside component brackets.
 */
#include "NameParsing.h"

#include "Attribute.h"
#include "Scene.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace host_detail {

bool globMatch(const std::string& pattern, const std::string& text) {
    // starP and starT remember the last '*' and where in text it began; on a mismatch the star
    // takes one more character. Example: pattern a*c on abbc matches a, records the star at t=1,
    // fails c against b twice while the star grows, then matches c.
    std::size_t p = 0, t = 0, starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so a* matches a.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

namespace {

MStatus invalid(const std::string& message) {
    return MStatus(MS::kInvalidParameter, MString(message));
}

// Reads a decimal number at text[pos]; false when there is none or it is too large.
bool readIndex(const std::string& text, std::size_t& pos, long& value) {
    const std::size_t start = pos;
    value = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        // Checked after each digit, so a long run of digits fails as soon as it passes the bound
        // instead of overflowing.
        value = value * 10 + (text[pos] - '0');
        if (value > 0x7ffffffeL)
            return false;
        ++pos;
    }
    // No digits at all fails, so [] and [:3] are rejected.
    return pos > start;
}

// One dot-separated part of an attribute name; first and last are equal unless range is set.
struct Segment {
    std::string name;
    bool hasIndex = false;
    long first = 0;
    long last = 0;
    bool range = false;
};

MStatus splitSegments(const std::string& text, std::vector<Segment>& out) {
    std::size_t pos = 0;
    // The <= makes an empty text, or one ending in a dot, produce a segment with an empty name and
    // fail.
    while (pos <= text.size()) {
        Segment segment;
        while (pos < text.size() && text[pos] != '.' && text[pos] != '[')
            segment.name += text[pos++];
        if (segment.name.empty())
            return invalid("empty attribute name in " + text);
        if (pos < text.size() && text[pos] == '[') {
            ++pos;
            segment.hasIndex = true;
            if (!readIndex(text, pos, segment.first))
                return invalid("bad index in " + text);
            segment.last = segment.first;
            if (pos < text.size() && text[pos] == ':') {
                ++pos;
                segment.range = true;
                if (!readIndex(text, pos, segment.last))
                    return invalid("bad index range in " + text);
            }
            if (pos >= text.size() || text[pos] != ']')
                return invalid("missing ] in " + text);
            ++pos;
        }
        out.push_back(segment);
        if (pos == text.size())
            break;
        // After a name or its bracket only a dot may follow, so a[1]b fails here.
        if (text[pos] != '.')
            return invalid("unexpected character in " + text);
        ++pos;
    }
    return MS::kSuccess;
}

MFn::Type componentKindOf(const std::string& keyword) {
    if (keyword == "vtx")
        return MFn::kMeshVertComponent;
    if (keyword == "e")
        return MFn::kMeshEdgeComponent;
    if (keyword == "f")
        return MFn::kMeshPolygonComponent;
    return MFn::kInvalid;
}

// The mesh a component name refers to: the node itself or the first shape below it that is
// not an intermediate object.
Node* componentOwner(Node* node) {
    if (node->type.isShape)
        return node;
    Node* firstShape = nullptr;
    for (Node* child : node->children) {
        if (!child->type.isShape)
            continue;
        if (firstShape == nullptr)
            firstShape = child;
        const Attribute* io = child->type.findAttribute("intermediateObject");
        if (io == nullptr)
            return child;
        // intermediateObject is read through an MPlug; a shape lacking the attribute or with it
        // false is chosen at once.
        const MPlug plug(child->handle(), PlugPath(io));
        if (!plug.asBool())
            return child;
    }
    // When every shape is intermediate the first one is used; null when the node has no shapes.
    return firstShape;
}

} // namespace

MStatus parseName(const std::string& text, ParsedName& out) {
    out = ParsedName();
    // Everything before the first dot goes whole to findPath as the node name.
    const std::size_t dot = text.find('.');
    const std::string nodePart = text.substr(0, dot);
    Node* node = Scene::instance().findPath(nodePart);
    if (node == nullptr)
        return invalid("No object matches name: " + nodePart);
    out.node = node;
    if (dot == std::string::npos)
        return MS::kSuccess;

    std::vector<Segment> segments;
    const MStatus split = splitSegments(text.substr(dot + 1), segments);
    if (!split)
        return split;

    const MFn::Type componentKind = componentKindOf(segments.front().name);
    // Only a single indexed vtx, e or f segment is a component; mesh.vtx without an index or
    // mesh.vtx[1].x falls through to attribute lookup.
    if (componentKind != MFn::kInvalid && segments.size() == 1 && segments.front().hasIndex) {
        Node* owner = componentOwner(node);
        if (owner == nullptr || !owner->hasFn(MFn::kMesh))
            return invalid("no mesh to take components from: " + text);
        const Segment& segment = segments.front();
        // Example: vtx[3:7] gives the five elements 3 to 7; a reversed range such as [7:3], or one
        // spanning more than kMaxComponentRange elements, fails.
        if (segment.last < segment.first || segment.last - segment.first >= kMaxComponentRange)
            return invalid("bad component range in " + text);
        out.kind = ParsedName::kComponent;
        out.node = owner;
        out.componentKind = componentKind;
        for (long i = segment.first; i <= segment.last; ++i)
            out.elements.push_back(static_cast<int>(i));
        return MS::kSuccess;
    }

    const Attribute* attr = nullptr;
    PlugPath path;
    for (const Segment& segment : segments) {
        if (segment.range)
            return invalid("ranges name components, not plugs: " + text);
        const Attribute* next = nullptr;
        // The first segment is looked up among all attributes of the type; later ones must be
        // children of the previous attribute.
        if (attr == nullptr) {
            next = node->type.findAttribute(segment.name);
        } else {
            // When several children match, the last one found is kept.
            for (const MObject& child : attr->children) {
                if (attributeOf(child)->matchesName(segment.name))
                    next = attributeOf(child);
            }
        }
        if (next == nullptr)
            return invalid("no attribute " + segment.name + " in " + text);
        if (segment.hasIndex && !next->array)
            return invalid(segment.name + " is not an array in " + text);
        // Index positions of a first segment that names a child directly stay unset.
        path.attr = next;
        // Each index goes to its attribute's depth: for a at depth 0 with child b, a[2].b[5] sets
        // index[0] to 2 and index[1] to 5.
        if (segment.hasIndex)
            path.index[next->depth] = static_cast<unsigned int>(segment.first);
        attr = next;
    }
    out.kind = ParsedName::kPlug;
    out.plug = MPlug(node->handle(), path);
    return MS::kSuccess;
}

const char* componentKeyword(MFn::Type kind) {
    switch (kind) {
    case MFn::kMeshVertComponent:
        return "vtx";
    case MFn::kMeshEdgeComponent:
        return "e";
    case MFn::kMeshPolygonComponent:
        return "f";
    default:
        return nullptr;
    }
}

// Works on its own copy: sorts, drops duplicates, then groups consecutive numbers. Example:
// {7,3,4,5,3,9} becomes 3,4,5,7,9 and yields "3:5", "7", "9".
std::vector<std::string> componentRuns(std::vector<int> elements) {
    std::sort(elements.begin(), elements.end());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
    std::vector<std::string> runs;
    std::size_t i = 0;
    while (i < elements.size()) {
        std::size_t j = i;
        while (j + 1 < elements.size() && elements[j + 1] == elements[j] + 1)
            ++j;
        if (j == i)
            runs.push_back(std::to_string(elements[i]));
        else
            runs.push_back(std::to_string(elements[i]) + ":" + std::to_string(elements[j]));
        i = j + 1;
    }
    return runs;
}

} // namespace host_detail
