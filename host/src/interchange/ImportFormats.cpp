/*
 * Installers append formats to one shared list at construction; find matches against it through
 * findFormat, and all returns it in installation order.
 */
#include "ImportFormats.h"

#include "FormatNames.h"

namespace host_interchange {

namespace {

std::vector<ImportFormat>& table() {
    // Built on first use, so Installers in other files' static initializers never touch it
    // unconstructed.
    static std::vector<ImportFormat> formats;
    return formats;
}

} // namespace

ImportFormats::Installer::Installer(ImportFormat format) {
    table().push_back(std::move(format));
}

const ImportFormat* ImportFormats::find(const std::string& type, const std::string& path) {
    return findFormat(table(), type, path);
}

const std::vector<ImportFormat>& ImportFormats::all() {
    return table();
}

} // namespace host_interchange
