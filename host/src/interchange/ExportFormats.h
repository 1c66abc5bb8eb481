#pragma once

// The interchange writers by type name and file extension, for `file -export`, installed like
// the readers (ImportFormats.h). A writer gets the asset collectSkinnedAsset made and must
// leave either the whole file (and its companions) or nothing.

#include "ExportOptions.h"
#include "ImportedAsset.h"

#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace host_interchange {

// type is the `-type` text (may be empty); warnings collects what the format could not hold.
using AssetWriter = MStatus (*)(const ImportedAsset& asset, const ExportOptions& options,
                                const std::string& path, const std::string& type,
                                std::vector<std::string>& warnings, std::string& error);

struct ExportFormat {
    std::string type;                    // as `-type` names it (compared without case)
    std::vector<std::string> extensions; // with the dot, lower case
    AssetWriter write = nullptr;
};

class ExportFormats {
public:
    struct Installer {
        explicit Installer(ExportFormat format);
    };
    // As ImportFormats::find.
    static const ExportFormat* find(const std::string& type, const std::string& path);
};

} // namespace host_interchange
