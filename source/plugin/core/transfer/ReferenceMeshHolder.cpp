#include "core/transfer/ReferenceMeshHolder.h"

#include "core/StatusException.h"
#include "core/transfer/usablePosition.h"

#include <maya/MFnMesh.h>
#include <maya/MFnMeshData.h>
#include <maya/MPointArray.h>
#include <maya/MString.h>

#include <iostream>

namespace {

// A failed host call is shown on the error stream with where it happened; the status goes back
// to the caller, who decides what the user sees.
void reportApiError(int line, const MStatus& status) {
    std::cerr << "\nAPI error detected in source/plugin/core/transfer/ReferenceMeshHolder at line "
              << line << "\n"
              << status.errorString().asChar() << std::endl;
}

#define REPORT_API_ERROR(status) reportApiError(__LINE__, (status))

// A mesh without triangles has no surface to transfer from.
bool lengthsAreTriples(const MDoubleArray& vertices, const MIntArray& triangles) {
    return vertices.length() % 3 == 0 && triangles.length() % 3 == 0 && triangles.length() > 0;
}

bool coordinatesAreUsable(const MDoubleArray& vertices) {
    for (unsigned int i = 0; i < vertices.length(); ++i) {
        if (!Transfer::isUsableCoordinate(vertices[i]))
            return false;
    }
    return true;
}

// Indices come from files; one naming a missing vertex would make a mesh the host cannot draw
// or query.
bool trianglesNameExistingVertices(const MIntArray& triangles, unsigned int vertexCount) {
    for (unsigned int i = 0; i < triangles.length(); ++i) {
        const int vertex = triangles[i];
        if (vertex < 0 || static_cast<unsigned int>(vertex) >= vertexCount)
            return false;
    }
    return true;
}

} // namespace

ReferenceMeshHolder* ReferenceMeshHolder::instance = nullptr;

void ReferenceMeshHolder::createInstance() {
    if (instance == nullptr)
        instance = new ReferenceMeshHolder();
}

void ReferenceMeshHolder::destroyInstance() {
    delete instance;
    instance = nullptr;
}

MStatus ReferenceMeshHolder::setMesh(const MDoubleArray& vertices, const MIntArray& triangles) {
    if (!lengthsAreTriples(vertices, triangles) || !coordinatesAreUsable(vertices))
        return MS::kInvalidParameter;
    const unsigned int vertexCount = vertices.length() / 3;
    const unsigned int triangleCount = triangles.length() / 3;
    if (!trianglesNameExistingVertices(triangles, vertexCount))
        return MS::kInvalidParameter;

    MStatus status;
    MFnMeshData dataFn;
    MObject newMeshData = dataFn.create(&status);
    if (!status) {
        REPORT_API_ERROR(status);
        return status;
    }

    MPointArray points;
    points.setLength(vertexCount);
    for (unsigned int v = 0; v < vertexCount; ++v)
        points[v] = MPoint(vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2], 1.0);
    MIntArray counts;
    counts.setLength(triangleCount);
    for (unsigned int t = 0; t < triangleCount; ++t)
        counts[t] = 3;
    MFnMesh meshFn;
    MObject newMesh = meshFn.create(static_cast<int>(vertexCount), static_cast<int>(triangleCount),
                                    points, counts, triangles, newMeshData, &status);
    if (!status) {
        REPORT_API_ERROR(status);
        return status;
    }

    // The new manager is complete before anything is replaced, so a failure keeps the old mesh
    // and manager together.
    auto newManager = std::make_unique<SkinLayerManager>();
    try {
        newManager->setInputMesh(newMesh);
    } catch (const StatusException& error) {
        REPORT_API_ERROR(error.getStatus());
        return error.getStatus();
    }
    meshData = newMeshData;
    mesh = newMesh;
    manager = std::move(newManager);
    return MS::kSuccess;
}
