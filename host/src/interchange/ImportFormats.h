#pragma once

// The interchange readers by type name and file extension, for `file -import`. Each reader's
// source file adds itself with an ImportFormats::Installer object, so the table is complete
// once the library is loaded:
//
//   host_interchange::ImportFormats::Installer installer(
//       {"glTF", {".gltf", ".glb"}, readGltfAsset});

#include "ImportedAsset.h"

#include <maya/MStatus.h>

#include <string>
#include <vector>

namespace host_interchange {

// Reads the whole file into asset (nothing in the scene changes). On failure returns a failing
// status and sets error to the reason, for `// Error: file: PATH: REASON //`.
using AssetReader = MStatus (*)(const std::string& path, ImportedAsset& asset, std::string& error);

struct ImportFormat {
    std::string type;                    // as `-type` names it (compared without case)
    std::vector<std::string> extensions; // with the dot, lower case (compared without case)
    AssetReader read = nullptr;
};

class ImportFormats {
public:
    struct Installer {
        explicit Installer(ImportFormat format);
    };

    // The format named by type (when not empty: its type name or one of its extensions), else
    // the one for the path's extension; null when none.
    static const ImportFormat* find(const std::string& type, const std::string& path);
    // Every format, in installation order.
    static const std::vector<ImportFormat>& all();
};

} // namespace host_interchange
