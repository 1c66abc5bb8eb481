#pragma once

// JSON layer files: a skin cluster's mesh, influences and whole layer stack written to a file,
// and read back onto the plug-in-wide reference mesh, from where the transfer tool moves the
// layers onto a real skinned mesh.

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <string>

class MObject;
class ReferenceMeshHolder;
class SkinLayerManager;

namespace ImportExport {

// Writes the file. Fails (and leaves no partial file behind) when the path cannot be written.
MStatus exportToJsonFile(SkinLayerManager& manager, const std::string& path);

// Reads the file into the holder; the answer is the compact JSON text {"influences": [...]}
// with the file's influence list. A file that cannot be read or parsed gives an empty text
// (and an error is shown); a parsed file with missing or mistyped members is refused with an
// error, leaving the holder as it was, and also gives an empty text.
MString importJsonFileToReferenceMesh(ReferenceMeshHolder& holder, const std::string& path);

} // namespace ImportExport
