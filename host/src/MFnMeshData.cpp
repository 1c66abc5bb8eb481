/*
 * Binds the function set to an existing mesh data object, or creates a new one wrapping an empty
 * shared geometry and holds it.
 */
#include <maya/MFnMeshData.h>

#include "mesh/MeshDataImpl.h"

MFnMeshData::MFnMeshData(const MObject& object, MStatus* status) {
    const MStatus result = setObject(object);
    if (status != nullptr)
        *status = result;
}

MObject MFnMeshData::create(MStatus* status) {
    obj = host_detail::makeMeshData(std::make_shared<host_detail::MeshGeometry>());
    if (status != nullptr)
        *status = MS::kSuccess;
    return obj;
}
