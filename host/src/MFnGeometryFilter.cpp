/*
 * Implements the geometry filter (deformer) function set by walking the dependency graph from the
 * deformer's plugs. An input shape is the first mesh a breadth-first walk reaches upstream of
 * input[i].inputGeometry, and an output shape is the first reached downstream of
 * outputGeometry[i]. Only indices that exist in those array attributes are visited. The index
 * lookups repeat one such walk for each existing output element. The envelope is read and written
 * through its plug.
 */
#include <maya/MFnGeometryFilter.h>

#include "nodes/GeometryFilterNode.h"

#include <maya/MIntArray.h>
#include <maya/MItDependencyGraph.h>
#include <maya/MPlug.h>

using host_detail::GeometryFilterAttributes;

namespace {

void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

const MStatus kNoDeformer(MS::kInvalidParameter, "function set has no deformer");
const MStatus kNoShape(MS::kInvalidParameter, "no shape at that index");

// Builds the plug input[index].inputGeometry by giving the child attribute's plug a logical index
// on its ancestor array, input.
MPlug inputGeometryPlug(const MObject& deformer, unsigned int index) {
    MPlug plug(deformer, GeometryFilterAttributes::inputGeometry);
    plug.selectAncestorLogicalIndex(index, GeometryFilterAttributes::input);
    return plug;
}

// Builds outputGeometry[index] by logical index.
MPlug outputGeometryPlug(const MObject& deformer, unsigned int index) {
    return MPlug(deformer, GeometryFilterAttributes::outputGeometry).elementByLogicalIndex(index);
}

// The nearest mesh node along the graph from a plug (not the deformer itself).
MObject nearestMesh(const MPlug& plug, MItDependencyGraph::Direction direction) {
    // If the walk finds nothing, no mesh is reachable in that direction and a null object is
    // returned.
    MItDependencyGraph walk(plug, MFn::kMesh, direction, MItDependencyGraph::kBreadthFirst);
    return walk.isDone() ? MObject() : walk.currentItem();
}

// Fills out with the logical indices that exist, which can be sparse, such as 0 and 3.
void existingIndices(const MPlug& array, MIntArray& out) {
    array.getExistingArrayAttributeIndices(out);
}

} // namespace

MFnGeometryFilter::MFnGeometryFilter(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

// objects is cleared first. Indices with no reachable mesh are skipped, so positions in the result
// do not match logical indices.
MStatus MFnGeometryFilter::getInputGeometry(MObjectArray& objects) const {
    objects.clear();
    if (obj.isNull())
        return kNoDeformer;
    MIntArray indices;
    existingIndices(MPlug(obj, GeometryFilterAttributes::input), indices);
    for (int index : indices) {
        const MObject shape = nearestMesh(inputGeometryPlug(obj, static_cast<unsigned int>(index)),
                                          MItDependencyGraph::kUpstream);
        if (!shape.isNull())
            objects.append(shape);
    }
    return MS::kSuccess;
}

// For example, outputs at logical indices 0 and 3 that both reach a mesh give two shapes, at
// positions 0 and 1.
MStatus MFnGeometryFilter::getOutputGeometry(MObjectArray& objects) const {
    objects.clear();
    if (obj.isNull())
        return kNoDeformer;
    MIntArray indices;
    existingIndices(MPlug(obj, GeometryFilterAttributes::outputGeometry), indices);
    for (int index : indices) {
        const MObject shape = nearestMesh(outputGeometryPlug(obj, static_cast<unsigned int>(index)),
                                          MItDependencyGraph::kDownstream);
        if (!shape.isNull())
            objects.append(shape);
    }
    return MS::kSuccess;
}

// Compares each existing output's shape with shape using MObject equality; a null shape never
// matches. On failure 0 is returned, which is also a valid index, so callers must check status.
unsigned int MFnGeometryFilter::indexForOutputShape(const MObject& shape, MStatus* status) const {
    if (obj.isNull()) {
        report(status, kNoDeformer);
        return 0;
    }
    MIntArray indices;
    existingIndices(MPlug(obj, GeometryFilterAttributes::outputGeometry), indices);
    for (int index : indices) {
        if (!shape.isNull() && outputShapeAtIndex(static_cast<unsigned int>(index)) == shape) {
            report(status, MS::kSuccess);
            return static_cast<unsigned int>(index);
        }
    }
    report(status, MStatus(MS::kInvalidParameter, "the deformer does not drive that shape"));
    return 0;
}

// Runs a fresh upstream walk from input[index].inputGeometry. An index with no element or no mesh
// gives kNoShape and a null object.
MObject MFnGeometryFilter::inputShapeAtIndex(unsigned int index, MStatus* status) const {
    if (obj.isNull()) {
        report(status, kNoDeformer);
        return MObject();
    }
    const MObject shape = nearestMesh(inputGeometryPlug(obj, index), MItDependencyGraph::kUpstream);
    report(status, shape.isNull() ? kNoShape : MStatus());
    return shape;
}

MObject MFnGeometryFilter::outputShapeAtIndex(unsigned int index, MStatus* status) const {
    if (obj.isNull()) {
        report(status, kNoDeformer);
        return MObject();
    }
    const MObject shape =
        nearestMesh(outputGeometryPlug(obj, index), MItDependencyGraph::kDownstream);
    report(status, shape.isNull() ? kNoShape : MStatus());
    return shape;
}

// Counts outputs that actually reach a mesh, not array elements. status is that of
// getOutputGeometry.
unsigned int MFnGeometryFilter::numOutputConnections(MStatus* status) const {
    MObjectArray shapes;
    const MStatus result = getOutputGeometry(shapes);
    report(status, result);
    return shapes.length();
}

// connectionIndex counts only outputs that reach a mesh, in logical index order. For example, with
// outputs at 0, 2 and 5 where 2 reaches no mesh, connectionIndex 1 gives 5.
unsigned int MFnGeometryFilter::indexForOutputConnection(unsigned int connectionIndex,
                                                         MStatus* status) const {
    if (obj.isNull()) {
        report(status, kNoDeformer);
        return 0;
    }
    MIntArray indices;
    existingIndices(MPlug(obj, GeometryFilterAttributes::outputGeometry), indices);
    unsigned int seen = 0;
    for (int index : indices) {
        if (outputShapeAtIndex(static_cast<unsigned int>(index)).isNull())
            continue;
        if (seen++ == connectionIndex) {
            report(status, MS::kSuccess);
            return static_cast<unsigned int>(index);
        }
    }
    report(status, MStatus(MS::kInvalidParameter, "no output connection with that index"));
    return 0;
}

float MFnGeometryFilter::envelope(MStatus* status) const {
    if (obj.isNull()) {
        report(status, kNoDeformer);
        return 0.0F;
    }
    // The status of the plug read is written straight to the caller's status.
    return MPlug(obj, GeometryFilterAttributes::envelope).asFloat(status);
}

MStatus MFnGeometryFilter::setEnvelope(float envelope) {
    if (obj.isNull())
        return kNoDeformer;
    return MPlug(obj, GeometryFilterAttributes::envelope).setFloat(envelope);
}
