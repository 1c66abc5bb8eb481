#pragma once

// Plugs below a node as scene files name them: ".t", ".wl[3].w[0]", and for a run of
// elements of an array ".bw[0:99]". Short attribute names, every level written, so that
// reading needs nothing but the node's type.

#include <maya/MPlug.h>

#include <string>
#include <string_view>

namespace host_detail {
class NodeType;
}

namespace host_scenefile {

std::string plugText(const host_detail::PlugPath& path);
// The plug of the first element of a run of count elements of the array at path's last level.
std::string rangeText(const host_detail::PlugPath& path, unsigned int count);

struct ResolvedPlug {
    host_detail::PlugPath path;
    // A range "[first:last]" at the last level: path holds first there.
    bool isRange = false;
    unsigned int count = 1;
};

// Reads a plug text against a node type. False with a message for a name the type does not
// have, a malformed index, or an array above the last level without an index.
bool resolvePlug(const host_detail::NodeType& type, std::string_view text, ResolvedPlug& out,
                 std::string& error);

} // namespace host_scenefile
