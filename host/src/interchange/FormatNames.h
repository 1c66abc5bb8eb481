#pragma once

// How the interchange format tables match what a command names: type names and file
// extensions are compared without case.

#include <string>
#include <vector>

namespace host_interchange {

// text with ASCII letters in lower case.
std::string lowered(std::string text);

// The path's extension with its dot, in lower case; empty when the last part of the path has
// no dot.
std::string extensionOf(const std::string& path);

// Whether extensions (each with its dot) hold extension (with its dot, in lower case).
bool holdsExtension(const std::vector<std::string>& extensions, const std::string& extension);

// The format of a table (a type name and extensions each) named by type when type is not
// empty (its type name or one of its extensions, with or without the dot), else the one for
// the path's extension; null when none.
template <typename Format>
const Format* findFormat(const std::vector<Format>& formats, const std::string& type,
                         const std::string& path) {
    if (!type.empty()) {
        const std::string wanted = lowered(type);
        const std::string asExtension = wanted.front() == '.' ? wanted : "." + wanted;
        for (const Format& format : formats) {
            if (lowered(format.type) == wanted || holdsExtension(format.extensions, asExtension))
                return &format;
        }
        return nullptr;
    }
    const std::string extension = extensionOf(path);
    if (extension.empty())
        return nullptr;
    for (const Format& format : formats) {
        if (holdsExtension(format.extensions, extension))
            return &format;
    }
    return nullptr;
}

} // namespace host_interchange
