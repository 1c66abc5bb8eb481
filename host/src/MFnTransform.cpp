/*
 * Gives get and set access to a transform node's translate, rotate and scale through its per-axis
 * child plugs. Object-space values go straight to the X, Y and Z plugs, while world-space
 * translation is converted through the node's DAG path matrices. Rotations sit on the plugs in
 * degrees but pass through the API in radians, converted by the factor given to readTriple and
 * writeTriple. Each accessor first checks that the function set holds a node.
 */
#include <maya/MFnTransform.h>

#include "graph/Node.h"
#include "nodes/TransformNode.h"

#include <maya/MPlug.h>
#include <maya/MPoint.h>

using host_detail::TransformAttributes;

namespace {

void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

// Degrees per radian: reads divide by it and writes multiply by it.
constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;
const MStatus kNoTransform(MS::kInvalidParameter, "function set has no transform");

// Each plug value is multiplied by factor; for example, 90 degrees read with factor 1 /
// kDegreesPerRadian gives about 1.5708.
void readTriple(const MObject& node, const MObject* children[3], double out[3], double factor) {
    for (unsigned int i = 0; i < 3; ++i)
        out[i] = MPlug(node, *children[i]).asDouble() * factor;
}

MStatus writeTriple(const MObject& node, const MObject* children[3], const double values[3],
                    double factor) {
    // Stops at the first failing axis, and the earlier axes stay written.
    for (unsigned int i = 0; i < 3; ++i) {
        const MStatus status = MPlug(node, *children[i]).setDouble(values[i] * factor);
        if (!status)
            return status;
    }
    return MS::kSuccess;
}

const MObject* translateChildren[3] = {&TransformAttributes::translateX,
                                       &TransformAttributes::translateY,
                                       &TransformAttributes::translateZ};
const MObject* rotateChildren[3] = {&TransformAttributes::rotateX, &TransformAttributes::rotateY,
                                    &TransformAttributes::rotateZ};
const MObject* scaleChildren[3] = {&TransformAttributes::scaleX, &TransformAttributes::scaleY,
                                   &TransformAttributes::scaleZ};

} // namespace

MFnTransform::MFnTransform(const MObject& object, MStatus* status) {
    report(status, setObject(object));
}

MFnTransform::MFnTransform(const MDagPath& path, MStatus* status) {
    report(status, setObject(path));
}

MObject MFnTransform::create(const MObject& parent, MStatus* status) {
    MFnDagNode dagFn;
    MStatus result;
    const MObject made = dagFn.create("transform", parent, &result);
    report(status, result);
    // Only a successful create rebinds the function set; the returned object comes from
    // dagFn.create either way.
    if (result)
        setObject(made);
    return made;
}

MVector MFnTransform::getTranslation(MSpace::Space space, MStatus* status) const {
    if (host_detail::nodeOf(obj) == nullptr) {
        report(status, kNoTransform);
        return MVector();
    }
    report(status, MS::kSuccess);
    if (space == MSpace::kWorld) {
        MDagPath path;
        getPath(path);
        // World translation carries the origin through the inclusive matrix, which includes this
        // node's own transform.
        return MVector(MPoint::origin * path.inclusiveMatrix());
    }
    double t[3];
    readTriple(obj, translateChildren, t, 1.0);
    return MVector(t);
}

MStatus MFnTransform::setTranslation(const MVector& vector, MSpace::Space space) {
    if (host_detail::nodeOf(obj) == nullptr)
        return kNoTransform;
    MVector local = vector;
    if (space == MSpace::kWorld) {
        MDagPath path;
        getPath(path);
        // The exclusive inverse maps the world point into the parent's space, where the translate
        // plugs live. For example, a parent moved by (5, 0, 0) turns world (6, 0, 0) into local
        // (1, 0, 0).
        local = MVector(MPoint(vector) * path.exclusiveMatrixInverse());
    }
    const double t[3] = {local.x, local.y, local.z};
    return writeTriple(obj, translateChildren, t, 1.0);
}

MStatus MFnTransform::translateBy(const MVector& vector, MSpace::Space space) {
    MStatus status;
    // Reads in the same space it writes, so a world-space move adds the vector in world
    // coordinates.
    const MVector current = getTranslation(space, &status);
    return status ? setTranslation(current + vector, space) : status;
}

MStatus MFnTransform::getRotation(double rotation[3]) const {
    if (host_detail::nodeOf(obj) == nullptr)
        return kNoTransform;
    readTriple(obj, rotateChildren, rotation, 1.0 / kDegreesPerRadian);
    return MS::kSuccess;
}

MStatus MFnTransform::setRotation(const double rotation[3]) {
    if (host_detail::nodeOf(obj) == nullptr)
        return kNoTransform;
    return writeTriple(obj, rotateChildren, rotation, kDegreesPerRadian);
}

MStatus MFnTransform::getScale(double scale[3]) const {
    if (host_detail::nodeOf(obj) == nullptr)
        return kNoTransform;
    readTriple(obj, scaleChildren, scale, 1.0);
    return MS::kSuccess;
}

MStatus MFnTransform::setScale(const double scale[3]) {
    if (host_detail::nodeOf(obj) == nullptr)
        return kNoTransform;
    return writeTriple(obj, scaleChildren, scale, 1.0);
}

MMatrix MFnTransform::transformation(MStatus* status) const {
    return transformationMatrix(status);
}
