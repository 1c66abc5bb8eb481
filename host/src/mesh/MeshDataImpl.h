#pragma once

// The mesh data object: what "inMesh", "outMesh" and deformer geometry plugs hold. Copies
// (a plug storing a value) share the geometry; the first change through a copy that still
// shares it gives that copy its own geometry, so values stored in nodes never change behind
// the nodes' backs and passing a million-vertex mesh along a connection copies nothing.

#include "../graph/DataImpl.h"
#include "MeshGeometry.h"

#include <memory>

namespace host_detail {

class MeshDataImpl : public DataImpl {
public:
    MeshDataImpl() : geometry(std::make_shared<MeshGeometry>()) {}
    explicit MeshDataImpl(std::shared_ptr<MeshGeometry> geometry) : geometry(std::move(geometry)) {}
    MFn::Type apiType() const override { return MFn::kMeshData; }
    MFnData::Type dataType() const override { return MFnData::kMesh; }
    std::shared_ptr<DataImpl> clone() const override {
        return std::make_shared<MeshDataImpl>(geometry);
    }

    const MeshGeometry& read() const { return *geometry; }
    const std::shared_ptr<MeshGeometry>& shared() const { return geometry; }
    // The geometry to change: unshared first when another value still uses it.
    MeshGeometry& write();
    void replace(std::shared_ptr<MeshGeometry> value) { geometry = std::move(value); }

private:
    std::shared_ptr<MeshGeometry> geometry;
};

inline MeshDataImpl* meshDataOf(const MObject& object) {
    return ObjectAccess::as<MeshDataImpl>(object);
}

MObject makeMeshData(std::shared_ptr<MeshGeometry> geometry);

} // namespace host_detail
