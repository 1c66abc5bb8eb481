/*
 * Reads files with the asset reader library and registers the reader for its extensions through
 * ImportFormats installers. A file read opens the file only to learn its size, or the reason it
 * cannot be opened. It then runs the library, checkAssimpScene and convertAssimpScene inside
 * isolatedRead. The child serializes the ImportedAsset with appendAssetBytes, and the parent
 * rebuilds it with readAssetBytes. The in-memory read runs the same conversion in this process
 * without a child.
 */
#include "readAssimpAsset.h"

#include "ImportFormats.h"
#include "ImportedAssetBytes.h"
#include "checkAssimpScene.h"
#include "convertAssimpScene.h"
#include "isolatedRead.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace host_interchange {

namespace {

void configure(Assimp::Importer& importer) {
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
}

// The library's messages may span lines; the error display takes one.
std::string oneLine(std::string text) {
    // Tabs and line breaks become spaces and trailing spaces are trimmed; an empty result gets a
    // general message.
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? std::string("the file cannot be read") : text;
}

MStatus convert(const Assimp::Importer& importer, const aiScene* scene, ImportedAsset& asset,
                std::string& error) {
    // A null scene means the library failed, and its error string carries the reason.
    if (!scene) {
        error = oneLine(importer.GetErrorString());
        return MS::kFailure;
    }
    // checkAssimpScene signals a problem by returning a non-empty reason; an empty string means
    // the scene passed.
    error = checkAssimpScene(scene);
    if (!error.empty())
        return MS::kFailure;
    if (!convertAssimpScene(*scene, asset, error))
        return MS::kFailure;
    return MS::kSuccess;
}

} // namespace

MStatus readAssimpAsset(const std::string& path, ImportedAsset& asset, std::string& error) {
    // The library's own message for a missing file names no reason.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return MS::kFailure;
    }
    // With the file opened at its end, tellg is the size; a failed tellg of -1 is clamped to 0,
    // which still yields the 1 GiB floor budget.
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, file.tellg()));
    file.close();
    // Read in a process of its own: the library sizes some allocations by the file's counts.
    std::string bytes;
    // Runs in the child, where the asset is built and turned into bytes; the caller's asset is
    // filled only from a complete answer in the parent.
    const auto read = [&path](std::string& out, std::string& reason) {
        Assimp::Importer importer;
        configure(importer);
        ImportedAsset read;
        // Flags of 0 ask the library for no post-processing steps.
        if (!convert(importer, importer.ReadFile(path, 0), read, reason))
            return false;
        appendAssetBytes(read, out);
        return true;
    };
    if (!isolatedRead(read, readMemoryBudget(size), bytes, error))
        return MS::kFailure;
    // False when the bytes do not form a whole asset.
    if (!readAssetBytes(bytes, asset)) {
        error = "the reader's answer is incomplete";
        return MS::kFailure;
    }
    return MS::kSuccess;
}

MStatus readAssimpAssetFromMemory(const void* data, std::size_t size,
                                  const std::string& extensionHint, ImportedAsset& asset,
                                  std::string& error) {
    Assimp::Importer importer;
    configure(importer);
    // The hint names the format, since memory has no file name to take an extension from.
    const aiScene* scene = importer.ReadFileFromMemory(data, size, 0, extensionHint.c_str());
    return convert(importer, scene, asset, error);
}

namespace {

// The formats `file -import` names; glTF has a reader of its own.
ImportFormats::Installer fbx({"FBX", {".fbx"}, readAssimpAsset});
ImportFormats::Installer collada({"Collada", {".dae"}, readAssimpAsset});
ImportFormats::Installer directX({"DirectX", {".x"}, readAssimpAsset});
ImportFormats::Installer md5({"MD5", {".md5mesh"}, readAssimpAsset});
ImportFormats::Installer smd({"SMD", {".smd"}, readAssimpAsset});
// A single entry covers the remaining extensions, all read through readAssimpAsset; each installer
// is a namespace-scope object constructed at static initialization.
ImportFormats::Installer others(
    {"assimp",
     {".obj", ".3ds", ".ase", ".ms3d", ".b3d", ".ply",     ".stl",  ".off", ".ac",  ".lwo", ".lws",
      ".md2", ".md3", ".mdl", ".bvh",  ".csm", ".irrmesh", ".ogex", ".3mf", ".q3o", ".q3s", ".cob",
      ".nff", ".xgl", ".zgl", ".m3d",  ".iqm", ".dxf",     ".x3d",  ".amf", ".vta", ".mdc", ".hmp"},
     readAssimpAsset});

} // namespace

} // namespace host_interchange
