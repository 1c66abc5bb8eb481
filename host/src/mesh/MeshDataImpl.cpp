/*
 * Gives mesh data copy-on-write access to its geometry and wraps geometry in mesh data objects.
 */
#include "MeshDataImpl.h"

namespace host_detail {

MeshGeometry& MeshDataImpl::write() {
    // Other holders keep the old geometry, and this value takes a copy of its own.
    if (geometry.use_count() > 1)
        geometry = std::make_shared<MeshGeometry>(*geometry);
    return *geometry;
}

MObject makeMeshData(std::shared_ptr<MeshGeometry> geometry) {
    return ObjectAccess::wrap(std::make_shared<MeshDataImpl>(std::move(geometry)));
}

} // namespace host_detail
