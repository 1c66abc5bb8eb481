/*
 * Converts between plug paths and the text scene files use for them, such as ".wl[3].w[0]" or
 * ".bw[0:99]". plugText writes every level from the top attribute down by short name, adding an
 * index only on array levels that have one. rangeText writes the last level as a "first:last"
 * pair. resolvePlug reads the text one dotted part at a time against a node type. It looks the
 * first name up among the type's attributes, each later name among the children of the previous
 * attribute, and stores every index in the path slot for that attribute's depth.
 */
#include "PlugText.h"

#include "../PrintableText.h"
#include "../graph/Attribute.h"
#include "../graph/Graph.h"
#include "../graph/NodeType.h"

#include <charconv>

namespace host_scenefile {

using host_detail::Attribute;
using host_detail::PlugPath;
using host_detail::quotedText;

namespace {

void appendLevel(std::string& out, const Attribute& attr) {
    out += '.';
    out += attr.shortName;
}

void appendIndex(std::string& out, unsigned int index) {
    out += '[';
    out += std::to_string(index);
    out += ']';
}

// Only a plain decimal filling the whole text is accepted: "12" gives 12, while "12x", "-1", ""
// and out-of-range values fail, as does the value that marks "no index".
bool readIndex(std::string_view text, unsigned int& out) {
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
           out != PlugPath::kNoIndex;
}

const Attribute* childNamed(const Attribute& parent, std::string_view name) {
    for (unsigned int i = 0; i < parent.childCount(); ++i) {
        const Attribute* child = parent.child(i);
        // Either the long or the short child name is accepted when reading, even though plugText
        // always writes the short one.
        if (child->name == name || child->shortName == name)
            return child;
    }
    return nullptr;
}

// One ".name[index]" part: the name, and the bracket contents (empty when there are none).
bool splitPart(std::string_view part, std::string_view& name, std::string_view& index) {
    const std::size_t open = part.find('[');
    if (open == std::string_view::npos) {
        name = part;
        index = std::string_view();
        return !name.empty();
    }
    // A part with '[' must end in ']' and have room for an index, so "w[3" is refused and "w[3]"
    // gives name "w" and index "3"; "w[]" gets past the size check but is refused below for its
    // empty index.
    if (part.back() != ']' || open + 2 > part.size())
        return false;
    name = part.substr(0, open);
    index = part.substr(open + 1, part.size() - open - 2);
    return !name.empty() && !index.empty();
}

} // namespace

std::string plugText(const PlugPath& path) {
    std::string out;
    const unsigned int depth = path.attr->depth;
    // Levels 0 through depth inclusive are written, so a path at depth 1 produces two parts, for
    // example ".wl[3].w[0]".
    for (unsigned int level = 0; level <= depth; ++level) {
        const Attribute& attr = *path.attr->atLevel(level);
        appendLevel(out, attr);
        // Array levels without an index are written by name alone.
        if (attr.array && path.index[level] != PlugPath::kNoIndex)
            appendIndex(out, path.index[level]);
    }
    return out;
}

std::string rangeText(const PlugPath& path, unsigned int count) {
    // A single element is written with a plain index rather than as "[i:i]".
    if (count == 1)
        return plugText(path);
    PlugPath above = path;
    const unsigned int depth = path.attr->depth;
    // Clearing the last index makes plugText end at the bare array name, and the range is then
    // appended: index 5 with count 3 gives "...[5:7]".
    above.index[depth] = PlugPath::kNoIndex;
    std::string out = plugText(above);
    out += '[';
    out += std::to_string(path.index[depth]);
    out += ':';
    out += std::to_string(path.index[depth] + count - 1);
    out += ']';
    return out;
}

bool resolvePlug(const host_detail::NodeType& type, std::string_view text, ResolvedPlug& out,
                 std::string& error) {
    out = ResolvedPlug();
    // The shortest valid text is '.' followed by one character.
    if (text.size() < 2 || text.front() != '.') {
        error = "plug " + quotedText(text) + " does not start with '.'";
        return false;
    }
    const Attribute* attr = nullptr;
    std::size_t start = 1;
    // Each pass takes the text up to the next dot; a trailing dot leaves an empty last part, which
    // splitPart refuses, so ".t." is malformed.
    while (start <= text.size()) {
        const std::size_t dot = text.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
        const std::string_view part = text.substr(start, end - start);
        const bool last = end == text.size();
        std::string_view name, index;
        if (!splitPart(part, name, index)) {
            error = "malformed plug " + quotedText(text);
            return false;
        }
        // A top-level name is looked up on the type, and later names only among the children of
        // the attribute matched just before.
        const Attribute* next =
            attr == nullptr ? type.findAttribute(std::string(name)) : childNamed(*attr, name);
        if (next == nullptr || (attr != nullptr && next->parent != attr)) {
            error = "node type " + type.name + " has no attribute " + quotedText(name);
            return false;
        }
        attr = next;
        if (!index.empty()) {
            // Brackets are allowed only on array attributes, so ".t[0]" on a plain attribute is
            // refused.
            if (!attr->array) {
                error = "attribute \"" + attr->name + "\" is not an array";
                return false;
            }
            const std::size_t colon = index.find(':');
            unsigned int first = 0, lastIndex = 0;
            if (colon != std::string_view::npos) {
                // A range is accepted only in the last part and must not run backwards: "[2:5]"
                // gives first 2 and count 4, while "[5:2]" is refused.
                if (!last || !readIndex(index.substr(0, colon), first) ||
                    !readIndex(index.substr(colon + 1), lastIndex) || lastIndex < first) {
                    error = "malformed range in plug " + quotedText(text);
                    return false;
                }
                out.isRange = true;
                out.count = lastIndex - first + 1;
            } else if (!readIndex(index, first)) {
                error = "malformed index in plug " + quotedText(text);
                return false;
            }
            // The first index of a range is what the path stores; count carries the rest.
            out.path.index[attr->depth] = first;
        }
        if (last)
            break;
        start = end + 1;
    }
    out.path.attr = attr;
    // The path is complete only when every array level above the last has an index, so a text like
    // ".wl.w[0]" is refused.
    if (!host_detail::isComplete(out.path)) {
        error = "plug " + quotedText(text) + " has no index for an array above it";
        return false;
    }
    return true;
}

} // namespace host_scenefile
