#pragma once

// The "mesh" object of a layer file: the triangles of the mesh's triangulation and its
// object-space vertex positions, the data a reference mesh is rebuilt from on import.

#include "core/JsonSerialization.h"

#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>
#include <maya/MStatus.h>

namespace ImportExport {

struct MeshArrays {
    // Vertex indices, three per triangle, in the host's triangulation order.
    MIntArray triangles;
    MPointArray points;
};

// Fails without output when the object is no readable mesh.
MStatus readMeshArrays(const MObject& mesh, MeshArrays& out);

// {"triangles":[...],"vertPositions":[x, y, z, ...]}. The file writer hands in its compact base
// so that the large arrays carry no whitespace.
template <typename Writer>
void writeMesh(Writer& writer, const MeshArrays& mesh) {
    writer.StartObject();
    writer.Key("triangles");
    writer.StartArray();
    for (const int vertex : mesh.triangles)
        writer.Uint(static_cast<unsigned int>(vertex));
    writer.EndArray();
    writer.Key("vertPositions");
    writer.StartArray();
    for (const MPoint& point : mesh.points) {
        JsonSerialization::writeNumber(writer, point.x);
        JsonSerialization::writeNumber(writer, point.y);
        JsonSerialization::writeNumber(writer, point.z);
    }
    writer.EndArray();
    writer.EndObject();
}

// Reads the mesh, then writes its object; nothing is written when it cannot be read.
template <typename Writer>
MStatus exportMesh(const MObject& mesh, Writer& writer) {
    MeshArrays arrays;
    const MStatus status = readMeshArrays(mesh, arrays);
    if (status)
        writeMesh(writer, arrays);
    return status;
}

} // namespace ImportExport
