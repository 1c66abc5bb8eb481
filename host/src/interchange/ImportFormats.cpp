#include "ImportFormats.h"

#include <algorithm>
#include <cctype>

namespace host_interchange {

namespace {

std::vector<ImportFormat>& table() {
    static std::vector<ImportFormat> formats;
    return formats;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string extensionOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return lowered(path.substr(dot));
}

bool hasExtension(const ImportFormat& format, const std::string& extension) {
    for (const std::string& own : format.extensions) {
        if (lowered(own) == extension)
            return true;
    }
    return false;
}

} // namespace

ImportFormats::Installer::Installer(ImportFormat format) {
    table().push_back(std::move(format));
}

const ImportFormat* ImportFormats::find(const std::string& type, const std::string& path) {
    if (!type.empty()) {
        const std::string wanted = lowered(type);
        const std::string asExtension = wanted.front() == '.' ? wanted : "." + wanted;
        for (const ImportFormat& format : table()) {
            if (lowered(format.type) == wanted || hasExtension(format, asExtension))
                return &format;
        }
        return nullptr;
    }
    const std::string extension = extensionOf(path);
    if (extension.empty())
        return nullptr;
    for (const ImportFormat& format : table()) {
        if (hasExtension(format, extension))
            return &format;
    }
    return nullptr;
}

const std::vector<ImportFormat>& ImportFormats::all() {
    return table();
}

} // namespace host_interchange
