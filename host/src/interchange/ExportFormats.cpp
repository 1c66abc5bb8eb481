/*
 * Export writers are kept in one list; Installer objects append to it, and find searches it by
 * type or path.
 */
#include "ExportFormats.h"

#include "FormatNames.h"

namespace host_interchange {

namespace {

// It is built on first use, so installers in other files can add to it during static
// initialization, in any order.
std::vector<ExportFormat>& table() {
    static std::vector<ExportFormat> formats;
    return formats;
}

} // namespace

ExportFormats::Installer::Installer(ExportFormat format) {
    table().push_back(std::move(format));
}

const ExportFormat* ExportFormats::find(const std::string& type, const std::string& path) {
    return findFormat(table(), type, path);
}

} // namespace host_interchange
