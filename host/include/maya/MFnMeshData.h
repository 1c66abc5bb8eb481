#pragma once

#include <maya/MFnData.h>

// Mesh data objects: geometry that is not (yet) a node, e.g. the value given to a mesh's
// "inMesh" or made by a deformer. MFnMesh::create fills one when given as the owner.
class MFnMeshData : public MFnData {
public:
    MFnMeshData() = default;
    explicit MFnMeshData(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kMeshData; }

    // A new, empty mesh data object; the function set then works on it.
    MObject create(MStatus* status = nullptr);
};
