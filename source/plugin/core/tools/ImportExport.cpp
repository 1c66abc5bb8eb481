#include "core/tools/ImportExport.h"
#include "core/tools/exactJsonParse.h"

#include "core/FlushUpdates.h"
#include "core/JsonSerialization.h"
#include "core/SkinClusterInfo.h"
#include "core/SkinLayerManager.h"
#include "core/StatusException.h"
#include "core/tools/FileOutputStream.h"
#include "core/tools/ReplacingFile.h"
#include "core/tools/exportMesh.h"
#include "core/tools/layerFileProblem.h"
#include "core/tools/readWholeFile.h"
#include "core/transfer/ReferenceMeshHolder.h"

#include <maya/MDoubleArray.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>

#include <rapidjson/prettywriter.h>

#include <cstring>
#include <vector>

namespace ImportExport {

namespace {

using FileWriter = rapidjson::PrettyWriter<FileOutputStream>;

MStatus exportFailed(const std::string& path, const std::string& reason, MStatus status) {
    MGlobal::displayError(
        MString(("Vardel: could not write the layer file \"" + path + "\": " + reason).c_str()));
    return status;
}

MString importFailed(const std::string& path, const std::string& reason) {
    MGlobal::displayError(
        MString(("Vardel: could not import the layer file \"" + path + "\": " + reason).c_str()));
    return MString();
}

void writeDocument(FileWriter& writer, const SkinLayerManager& manager, const MeshArrays& mesh,
                   const std::vector<SkinClusterInfo::Influence>& influences) {
    // Every array on one line: the weight arrays run over all vertices.
    writer.SetIndent(' ', 4);
    writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    writer.StartObject();
    writer.Key("mesh");
    // The mesh is read by programs only, and is the bulk of many files: no whitespace.
    writeMesh(static_cast<FileWriter::Base&>(writer), mesh);
    writer.Key("influences");
    JsonSerialization::serializeInfluences(writer, influences);
    writer.Key("layers");
    writer.StartArray();
    JsonSerialization::listLayersRecursive(writer, *manager.getRootLayer(),
                                           JsonSerialization::SERIALIZE_INFLUENCE_WEIGHTS);
    writer.EndArray();
    writer.EndObject();
}

// The layer's parent as the file names it: null or 0 is the root; an id not created (yet)
// leaves the layer detached.
SkinLayer* fileParent(const SkinLayerManager& manager, const rapidjson::Value& element) {
    return manager.getLayerByID(JsonSerialization::getDefault(element, "parentId", 0));
}

// Parents come before their children in the file's pre-order, so appending each layer to its
// parent rebuilds the tree and the sibling order.
void loadLayers(SkinLayerManager& manager, const rapidjson::Value& layers) {
    // One mix for the whole file.
    FlushUpdates scope(manager);
    for (const rapidjson::Value& element : layers.GetArray()) {
        SkinLayer* layer = manager.createLayer(element["id"].GetInt());
        JsonSerialization::unserializeLayer(element, *layer);
        layer->setParent(fileParent(manager, element), -1);
    }
}

MString influencesResult(const rapidjson::Value& influences) {
    return JsonSerialization::serializeAs([&](JsonSerialization::CompactWriter& writer) {
        writer.StartObject();
        writer.Key("influences");
        influences.Accept(writer);
        writer.EndObject();
    });
}

} // namespace

MStatus exportToJsonFile(SkinLayerManager& manager, const std::string& path) {
    // Everything that can fail on the host's side is read before the file is created.
    MeshArrays mesh;
    MStatus status = readMeshArrays(manager.getInputMesh(), mesh);
    if (!status)
        return exportFailed(path, "the layers have no readable mesh", status);
    std::vector<SkinClusterInfo::Influence> influences;
    if (manager.hasSkinCluster()) {
        status = SkinClusterInfo(manager.getSkinCluster()).listInfluences(influences);
        if (!status)
            return exportFailed(path, "the skin cluster's influences cannot be read", status);
    }

    ReplacingFile file(path);
    int error = file.open();
    if (error == 0) {
        FileOutputStream stream(file.descriptor());
        FileWriter writer(stream);
        writeDocument(writer, manager, mesh, influences);
        stream.Flush();
        error = stream.error();
    }
    if (error == 0)
        error = file.commit();
    if (error != 0)
        return exportFailed(path, std::strerror(error), MS::kFailure);
    return MS::kSuccess;
}

MString importJsonFileToReferenceMesh(ReferenceMeshHolder& holder, const std::string& path) {
    std::vector<char> text;
    const int error = readWholeFile(path, text);
    if (error != 0)
        return importFailed(path, std::strerror(error));
    rapidjson::Document document;
    // Numbers are read exactly, so that an imported mesh is the exported one.
    const std::string parseError = parseJsonExactly(text.data(), document);
    if (!parseError.empty())
        return importFailed(path, "it is no JSON text (" + parseError + ")");
    const std::string problem = describeLayerFileProblem(document);
    if (!problem.empty())
        return importFailed(path, problem);

    const rapidjson::Value& mesh = document["mesh"];
    MDoubleArray vertices;
    JsonSerialization::unserializeMayaArray(mesh["vertPositions"], vertices);
    MIntArray triangles;
    JsonSerialization::unserializeMayaArray(mesh["triangles"], triangles);
    const MStatus status = holder.setMesh(vertices, triangles);
    if (!status)
        return importFailed(path, "its mesh cannot be built: " +
                                      std::string(status.errorString().asChar()));
    try {
        loadLayers(*holder.getManager(), document["layers"]);
    } catch (const StatusException& e) {
        return importFailed(path, e.what());
    }
    return influencesResult(document["influences"]);
}

} // namespace ImportExport
