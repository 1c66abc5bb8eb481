#include "ImportFormats.h"

#include "FormatNames.h"

namespace host_interchange {

namespace {

std::vector<ImportFormat>& table() {
    static std::vector<ImportFormat> formats;
    return formats;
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
