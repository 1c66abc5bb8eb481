/*
 * Turns the flat mesh arrays of a scene file into mesh geometry, and gives read-only views of a
 * geometry's arrays for writing. buildMesh checks points, then topology, then UVs, and stops at
 * the first problem with a message. Topology is built only when counts or connects are present.
 * UVs are built only when u values or UV indices are present. The parts are consumed even on
 * failure, because counts and connects are moved into the topology before the UV checks run.
 * viewOf points into the geometry's own arrays, so the view is valid only while the geometry
 * lives.
 */
#include "MeshParts.h"

#include "../mesh/MeshGeometry.h"
#include "../mesh/finitePoints.h"

#include <maya/MString.h>

#include <algorithm>
#include <cmath>

namespace host_scenefile {

namespace {

bool allFinite(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float x) { return std::isfinite(x); });
}

} // namespace

bool buildMesh(MeshParts&& parts, std::shared_ptr<host_detail::MeshGeometry>& out,
               std::string& error) {
    // Each vertex takes three coordinates: 12 values make 4 vertices, while 13 are refused.
    if (parts.points.size() % 3 != 0) {
        error = "mesh points are not in threes";
        return false;
    }
    if (host_detail::firstNonFinitePoint(parts.points)) {
        error = "bad mesh: " + host_detail::nonFinitePointMessage(parts.points);
        return false;
    }
    const auto vertexCount = static_cast<unsigned int>(parts.points.size() / 3);
    std::shared_ptr<const host_detail::MeshTopology> topology;
    // A mesh given only points keeps a null topology.
    if (!parts.counts.empty() || !parts.connects.empty()) {
        const MStatus status = host_detail::MeshTopology::build(
            vertexCount, std::move(parts.counts), std::move(parts.connects), topology);
        if (!status) {
            error = std::string("bad mesh: ") + status.errorString().asChar();
            return false;
        }
    }
    std::shared_ptr<host_detail::MeshUVs> uvs;
    if (!parts.u.empty() || !parts.faceVertexUVs.empty()) {
        // Both arrays hold one entry per UV, so their sizes must match before any index is checked
        // against them.
        if (parts.u.size() != parts.v.size()) {
            error = "bad mesh: u and v counts differ";
            return false;
        }
        if (!allFinite(parts.u) || !allFinite(parts.v)) {
            error = "bad mesh: a UV is not a finite number";
            return false;
        }
        // Without topology there are no face-vertices, so any UV indices given then fail the next
        // check.
        const std::size_t faceVertices = topology ? topology->faceVertexCount() : 0;
        if (!parts.faceVertexUVs.empty() && parts.faceVertexUVs.size() != faceVertices) {
            error = "bad mesh: UV indices are not one per polygon vertex";
            return false;
        }
        for (int index : parts.faceVertexUVs) {
            // Index -1 is let through, and every other index must name an existing UV: with 4 UVs
            // the accepted range is -1 to 3.
            if (index < -1 || index >= static_cast<long>(parts.u.size())) {
                error = "bad mesh: UV index out of range";
                return false;
            }
        }
        uvs = std::make_shared<host_detail::MeshUVs>();
        uvs->name = std::move(parts.uvSetName);
        uvs->u = std::move(parts.u);
        uvs->v = std::move(parts.v);
        uvs->faceVertexUVs = std::move(parts.faceVertexUVs);
    }
    out = std::make_shared<host_detail::MeshGeometry>(std::move(parts.points), std::move(topology),
                                                      std::move(uvs));
    return true;
}

MeshView viewOf(const host_detail::MeshGeometry& geometry) {
    // These are static so that pointers to them stay valid after return when the geometry lacks
    // topology or UVs.
    static const std::vector<int> noInts;
    static const std::vector<float> noFloats;
    static const std::string defaultName = "map1";
    MeshView view;
    view.points = &geometry.points();
    const host_detail::MeshTopology* topology = geometry.topologyOrNull();
    // A geometry without topology shows empty counts and connects, and one without UVs shows the
    // "map1" set name with empty arrays.
    view.counts = topology != nullptr ? &topology->polygonCounts() : &noInts;
    view.connects = topology != nullptr ? &topology->polygonConnects() : &noInts;
    const host_detail::MeshUVs* uvs = geometry.uvsOrNull();
    view.uvSetName = uvs != nullptr ? &uvs->name : &defaultName;
    view.u = uvs != nullptr ? &uvs->u : &noFloats;
    view.v = uvs != nullptr ? &uvs->v : &noFloats;
    view.faceVertexUVs = uvs != nullptr ? &uvs->faceVertexUVs : &noInts;
    return view;
}

} // namespace host_scenefile
