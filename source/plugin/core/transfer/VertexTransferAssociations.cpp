#include "core/transfer/VertexTransferAssociations.h"

#include "core/assertions.h"
#include "core/threading.h"
#include "core/transfer/UvFaceIndex.h"
#include "core/transfer/usablePosition.h"
#include "core/vertexrange.h"

#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MMeshIntersector.h>
#include <maya/MPointArray.h>
#include <maya/MPointOnMesh.h>
#include <maya/MString.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Transfer {

namespace {

// Closest-point queries are unbounded: every destination vertex gets a source.
constexpr double MAX_DISTANCE = 1.7976931348623157e308;
constexpr double DEGENERATE_AREA = 1e-6;
constexpr double DEGENERATE_COORDINATE = 0.3333;
// A UV point inside a triangle has coordinates summing to 1 (up to rounding); outside, the
// unsigned areas sum to more.
constexpr double INSIDE_TOLERANCE = 1e-6;
// Source shares summing above this are scaled back to 1.
constexpr double MAX_SHARE_SUM = 1.0001;

// Shared, read-only record of one build, handed to every task.
struct TaskData {
    MPointArray destinationPoints;
    MObject sourceMesh;
    MFnMesh destinationMesh;
    MMeshIntersector intersector;
    // u, v per destination vertex; UV mode only. NaN where the destination has no UV.
    std::vector<float> destinationUvs;
    VertexTransferAssociations* associations = nullptr;
    const MMatrix* destinationTransform = nullptr;
    bool mirror = false;
    int axis = 0;
    VertexMappingMode mode = closestPoint;
    unsigned int sourceVertexCount = 0;
    // Built before the tasks start so that they only read it.
    UvFaceIndex sourceUvFaces;
    // One source face iterator per task, made on the calling thread: making one may have the
    // host evaluate the source shape, which must not happen on several threads at once. Task i
    // (the slice starting at i * taskVertexCount) uses entry i only.
    std::vector<std::unique_ptr<MItMeshPolygon>> sourceFaces;
    unsigned int taskVertexCount = 1;
    // Per source vertex, after the source transform: whether its position is usable.
    std::vector<char> usableSource;
    // Per destination vertex: left out for want of usable positions. Each task sets the
    // entries of its own vertices only.
    mutable std::vector<char> leftOut;
};

// The x axis stands for the undefined axis too.
unsigned int mirrorCoordinate(int axis) {
    return axis == 1 || axis == 2 ? unsigned(axis) : 0U;
}

double area(const double x[3], const double y[3], const double z[3]) {
    const double e1[3] = {y[0] - x[0], y[1] - x[1], y[2] - x[2]};
    const double e2[3] = {z[0] - x[0], z[1] - x[1], z[2] - x[2]};
    const double cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
    return std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
}

void toArray(const MPoint& point, double out[3]) {
    out[0] = point.x;
    out[1] = point.y;
    out[2] = point.z;
}

void baryCoords(const MPointArray& corners, unsigned int first, const MPoint& point,
                double out[3]) {
    double a[3], b[3], c[3], p[3];
    toArray(corners[first], a);
    toArray(corners[first + 1], b);
    toArray(corners[first + 2], c);
    toArray(point, p);
    calcBaryCoords_area(a, b, c, p, out);
}

void setTriangleSources(const MIntArray& vertices, unsigned int first, const double coords[3],
                        std::vector<VertexWeight>& sources) {
    sources.resize(3);
    for (unsigned int k = 0; k < 3; ++k)
        sources[k] = VertexWeight{static_cast<unsigned int>(vertices[first + k]),
                                  static_cast<float>(coords[k])};
}

// One task's own host iterator and scratch arrays, reused for all of its vertices.
class VertexTask {
public:
    VertexTask(const TaskData& data, MItMeshPolygon& sourceFaces)
        : data(data), sourceFaces(sourceFaces) {}

    void associate(unsigned int vertex) {
        VertexTransferInfo& info = data.associations->getVertexTransferInfo(vertex);
        info.sources.clear();
        MPoint point = data.destinationPoints[vertex] * *data.destinationTransform;
        if (!isUsablePosition(point)) {
            info.axisPosition = 0.0;
            data.leftOut[vertex] = 1;
            return;
        }
        if (data.mirror) {
            const unsigned int c = mirrorCoordinate(data.axis);
            info.axisPosition = point[c];
            point[c] = -point[c];
        }
        findSources(vertex, point, info.sources);
        if (!sharesAreUsable(info.sources)) {
            info.sources.clear();
            data.leftOut[vertex] = 1;
        }
    }

private:
    void findSources(unsigned int vertex, const MPoint& point, std::vector<VertexWeight>& sources) {
        if (data.mode == vertexId && vertex < data.sourceVertexCount) {
            sources.push_back(VertexWeight{vertex, 1.0F});
            return;
        }
        if (data.mode == uvSpace && uvSources(vertex, sources))
            return;
        closestPointSources(point, sources);
    }

    // Sources must be usable vertices of the source with finite shares. Shares of a point on
    // a triangle sum to 1; rounding on slivers can push them past it, so a sum clearly above 1
    // is scaled back (the passes rely on shares in [0, 1]); ordinary rounding is kept.
    bool sharesAreUsable(std::vector<VertexWeight>& sources) const {
        double sum = 0.0;
        for (VertexWeight& source : sources) {
            if (source.vertexId >= data.usableSource.size() ||
                data.usableSource[source.vertexId] == 0 || !std::isfinite(source.weight))
                return false;
            source.weight = std::max(source.weight, 0.0F);
            sum += source.weight;
        }
        if (sum > MAX_SHARE_SUM) {
            for (VertexWeight& source : sources)
                source.weight = static_cast<float>(source.weight / sum);
        }
        return true;
    }

    bool uvSources(unsigned int vertex, std::vector<VertexWeight>& sources) {
        float2 uv = {data.destinationUvs[2 * vertex], data.destinationUvs[2 * vertex + 1]};
        if (std::isnan(uv[0]) || std::isnan(uv[1]))
            return false;
        if (data.mirror)
            uv[0] = 0.5F - uv[0] + 0.5F;
        MPoint found;
        if (!data.sourceUvFaces.seek(sourceFaces, uv, found))
            return false;
        return calcSourceVertices(found, sources);
    }

    // Sources inside the current face: the first triangle of its triangulation that holds the
    // found point.
    bool calcSourceVertices(const MPoint& found, std::vector<VertexWeight>& sources) {
        if (!sourceFaces.getTriangles(corners, cornerVertices, MSpace::kObject))
            return false;
        VRDL2_ASSERT(corners.length() % 3 == 0);
        for (unsigned int first = 0; first + 2 < corners.length(); first += 3) {
            double coords[3];
            baryCoords(corners, first, found, coords);
            if (std::fabs(coords[0] + coords[1] + coords[2] - 1.0) < INSIDE_TOLERANCE) {
                setTriangleSources(cornerVertices, first, coords, sources);
                return true;
            }
        }
        return false;
    }

    void closestPointSources(const MPoint& point, std::vector<VertexWeight>& sources) {
        MPoint query = point;
        MPointOnMesh onMesh;
        if (!data.intersector.getClosestPoint(query, onMesh, MAX_DISTANCE))
            return;
        int previous = 0;
        if (!sourceFaces.setIndex(onMesh.faceIndex(), previous))
            return;
        if (!sourceFaces.getTriangle(onMesh.triangleIndex(), corners, cornerVertices,
                                     MSpace::kObject) ||
            corners.length() < 3 || cornerVertices.length() < 3)
            return;
        double coords[3];
        baryCoords(corners, 0, MPoint(onMesh.getPoint()), coords);
        setTriangleSources(cornerVertices, 0, coords, sources);
    }

    const TaskData& data;
    MItMeshPolygon& sourceFaces;
    MPointArray corners;
    MIntArray cornerVertices;
};

void associateSlice(unsigned int start, const VertexRange& slice, void* taskData) {
    const TaskData& data = *static_cast<const TaskData*>(taskData);
    VertexTask task(data, *data.sourceFaces[start / data.taskVertexCount]);
    slice.forEach([&task](unsigned int vertex) { task.associate(vertex); }, true);
}

// Every destination's UV before the parallel step, so that the tasks only read the source.
void readDestinationUvs(TaskData& data) {
    const unsigned int count = data.destinationPoints.length();
    data.destinationUvs.assign(std::size_t(count) * 2, std::numeric_limits<float>::quiet_NaN());
    for (unsigned int v = 0; v < count; ++v) {
        float2 uv = {0.0F, 0.0F};
        if (data.destinationMesh.getUVAtPoint(data.destinationPoints[v], uv, MSpace::kObject)) {
            data.destinationUvs[2 * v] = uv[0];
            data.destinationUvs[2 * v + 1] = uv[1];
        }
    }
}

MStatus prepareSource(TaskData& data, const MObject& sourceMesh, const MMatrix& sourceTransform) {
    MStatus status;
    data.sourceMesh = sourceMesh;
    const MFnMesh source(sourceMesh, &status);
    if (!status)
        return status;
    data.sourceVertexCount = static_cast<unsigned int>(source.numVertices(&status));
    if (!status)
        return status;
    MPointArray sourcePoints;
    status = source.getPoints(sourcePoints, MSpace::kObject);
    if (!status)
        return status;
    data.usableSource.assign(sourcePoints.length(), 0);
    for (unsigned int v = 0; v < sourcePoints.length(); ++v)
        data.usableSource[v] = isUsablePosition(sourcePoints[v] * sourceTransform) ? 1 : 0;
    status = data.intersector.create(data.sourceMesh, sourceTransform);
    if (!status)
        return status;
    for (unsigned int task = 0; task < ParallelVertexRange::NUM_TASKS; ++task) {
        data.sourceFaces.push_back(std::make_unique<MItMeshPolygon>(sourceMesh, &status));
        if (!status)
            return status;
    }
    return data.mode == uvSpace ? data.sourceUvFaces.build(sourceMesh) : MStatus(MS::kSuccess);
}

MStatus prepareDestination(TaskData& data, const MObject& destinationMesh) {
    MStatus status = data.destinationMesh.setObject(destinationMesh);
    if (!status)
        return status;
    status = data.destinationMesh.getPoints(data.destinationPoints, MSpace::kObject);
    if (!status)
        return status;
    if (data.mode == uvSpace)
        readDestinationUvs(data);
    return MS::kSuccess;
}

// One warning per build, however many vertices were left out.
void warnAboutLeftOutVertices(const std::vector<char>& leftOut) {
    const auto count = std::count(leftOut.begin(), leftOut.end(), 1);
    if (count == 0)
        return;
    const std::string text =
        "Vardel: " + std::to_string(count) +
        " vertices were left out: their positions, or those of the vertices they would take "
        "weights from, are not finite or lie beyond 1e15 (a mirror leaves their weights as "
        "they are, a transfer gives them none)";
    MGlobal::displayWarning(MString(text.c_str()));
}

} // namespace

void calcBaryCoords_area(const double a[3], const double b[3], const double c[3], const double p[3],
                         double out[3]) {
    const double whole = area(a, b, c);
    if (std::fabs(whole) < DEGENERATE_AREA) {
        out[0] = out[1] = out[2] = DEGENERATE_COORDINATE;
        return;
    }
    out[0] = area(p, b, c) / whole;
    out[1] = area(p, c, a) / whole;
    out[2] = area(p, a, b) / whole;
}

const VertexTransferInfo&
VertexTransferAssociations::getVertexTransferInfo(unsigned int vertex) const {
    VRDL2_ASSERT(vertex < infos.size());
    return infos[vertex];
}

VertexTransferInfo& VertexTransferAssociations::getVertexTransferInfo(unsigned int vertex) {
    VRDL2_ASSERT(vertex < infos.size());
    return infos[vertex];
}

MStatus VertexTransferAssociations::initVertexTransferFrom(const MObject& sourceMesh,
                                                           const MObject& destinationMesh,
                                                           bool mirror,
                                                           const MMatrix& sourceTransform,
                                                           const MMatrix& destinationTransform,
                                                           int axis, VertexMappingMode mode) {
    // A failed build leaves nothing that could pass for an association.
    infos.clear();
    TaskData data;
    data.mode = mode;
    MStatus status = prepareSource(data, sourceMesh, sourceTransform);
    if (!status)
        return status;
    status = prepareDestination(data, destinationMesh);
    if (!status)
        return status;
    infos.assign(data.destinationPoints.length(), VertexTransferInfo());
    data.associations = this;
    data.destinationTransform = &destinationTransform;
    data.mirror = mirror;
    data.axis = axis;

    data.leftOut.assign(size(), 0);

    VertexRange all;
    all.setToAllVerts(size());
    data.taskVertexCount = ParallelVertexRange::calcTaskVertexCount(all);
    ParallelVertexRange::run(&associateSlice, all, &data);
    warnAboutLeftOutVertices(data.leftOut);

    if (mirror)
        buildReverseLists();
    return MS::kSuccess;
}

void VertexTransferAssociations::buildReverseLists() {
    for (VertexTransferInfo& info : infos)
        info.destinations.clear();
    const unsigned int count = size();
    for (unsigned int d = 0; d < count; ++d) {
        for (const VertexWeight& source : infos[d].sources) {
            // A mirror maps a mesh onto itself, so every source is one of its vertices.
            VRDL2_ASSERT(source.vertexId < count);
            infos[source.vertexId].destinations.push_back(d);
        }
    }
}

void VertexTransferAssociations::collectDestinations(const VertexRange& range,
                                                     VertexRange& out) const {
    range.forEach([&](unsigned int vertex) {
        for (const unsigned int destination : getVertexTransferInfo(vertex).destinations)
            out.addVertex(destination);
    });
}

bool isRangeOnPositiveSide(const VertexRange& range,
                           const VertexTransferAssociations& associations) {
    long long balance = 0;
    range.forEach([&](unsigned int vertex) {
        balance += associations.getVertexTransferInfo(vertex).isPositiveSide() ? 1 : -1;
    });
    return balance >= 0;
}

} // namespace Transfer
