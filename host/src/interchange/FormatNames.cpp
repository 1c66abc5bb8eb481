/*
 * Helpers that let the format tables compare type names and extensions without regard to case.
 */
#include "FormatNames.h"

#include <algorithm>
#include <cctype>

namespace host_interchange {

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last '/' belongs to a directory, so "a.b/c" has no extension; only '/'
    // separates parts.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return lowered(path.substr(dot));
}

bool holdsExtension(const std::vector<std::string>& extensions, const std::string& extension) {
    for (const std::string& own : extensions) {
        // Table entries are lowered here; the extension asked for must already be lower case.
        if (lowered(own) == extension)
            return true;
    }
    return false;
}

} // namespace host_interchange
