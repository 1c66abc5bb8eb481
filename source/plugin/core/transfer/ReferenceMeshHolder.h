#pragma once

// The plug-in-wide mesh that imported layer files live on: a mesh built from plain vertex and
// triangle arrays with its own layer manager. A transfer names it as source with the node name
// "-reference-mesh-". One instance exists while the plug-in is loaded.

#include "core/SkinLayerManager.h"

#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <memory>

class ReferenceMeshHolder {
public:
    static constexpr const char* REFERENCE_MESH_NAME = "-reference-mesh-";

    // Null while the plug-in is not loaded.
    static ReferenceMeshHolder* instance;
    static void createInstance();
    static void destroyInstance();

    ReferenceMeshHolder() = default;
    ReferenceMeshHolder(const ReferenceMeshHolder&) = delete;
    ReferenceMeshHolder& operator=(const ReferenceMeshHolder&) = delete;

    // vertices: x, y, z triples; triangles: vertex index triples. Replaces the mesh and its
    // manager; refuses (invalid parameter, nothing changed) arrays whose lengths are not
    // multiples of 3 and triangles naming vertices that do not exist.
    MStatus setMesh(const MDoubleArray& vertices, const MIntArray& triangles);

    // Null before the first successful setMesh.
    SkinLayerManager* getManager() const { return manager.get(); }
    const MObject& getMesh() const { return mesh; }

private:
    MObject meshData;
    MObject mesh;
    std::unique_ptr<SkinLayerManager> manager;
};
