#pragma once

// An imported asset as bytes and back, to hand it from a reader that ran in a process of its
// own (isolatedRead) to the one that builds the scene. Reading checks every count against the
// bytes left before it allocates, so truncated or damaged bytes fail instead of misleading.

#include "ImportedAsset.h"

#include <string>

namespace host_interchange {

void appendAssetBytes(const ImportedAsset& asset, std::string& bytes);

// False when the bytes are not a whole asset (asset is then not to be used).
bool readAssetBytes(const std::string& bytes, ImportedAsset& asset);

} // namespace host_interchange
