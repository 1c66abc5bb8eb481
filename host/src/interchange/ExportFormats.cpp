#include "ExportFormats.h"

#include "FormatNames.h"

#include <algorithm>

namespace host_interchange {

namespace {

std::vector<ExportFormat>& table() {
    static std::vector<ExportFormat> formats;
    return formats;
}

bool hasExtension(const ExportFormat& format, const std::string& extension) {
    return std::find(format.extensions.begin(), format.extensions.end(), extension) !=
           format.extensions.end();
}

} // namespace

ExportFormats::Installer::Installer(ExportFormat format) {
    table().push_back(std::move(format));
}

const ExportFormat* ExportFormats::find(const std::string& type, const std::string& path) {
    if (!type.empty()) {
        const std::string wanted = lowered(type);
        const std::string asExtension = wanted.front() == '.' ? wanted : "." + wanted;
        for (const ExportFormat& format : table()) {
            if (lowered(format.type) == wanted || hasExtension(format, asExtension))
                return &format;
        }
        return nullptr;
    }
    const std::string extension = extensionOf(path);
    for (const ExportFormat& format : table()) {
        if (!extension.empty() && hasExtension(format, extension))
            return &format;
    }
    return nullptr;
}

} // namespace host_interchange
