/*
 * Maps between the default camera's nodes and view geometry. readCameraFrame reads the eye and the
 * unit axes from the camera shape's world matrix, and lookAt writes translate, rotate and centre
 * of interest back. viewRay and worldToWindow convert between window points and world points,
 * using a frame and the shared ViewSettings. eulerDegreesOf turns the look-at axes into the rotate
 * values the transform takes.
 */
#include "ViewCamera.h"

#include "CameraNode.h"
#include "DefaultCameraNodes.h"

#include "../graph/Node.h"
#include "../nodes/TransformNode.h"

#include <maya/MDagPath.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>

#include <cmath>

namespace host_viewport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// Below this |f x up| the up vector gives no screen direction.
constexpr double kParallelLimit = 1e-9;

// Writes a three-child compound attribute, such as translate, one child plug at a time.
void setDouble3(host_detail::Node& node, const MObject& attribute, const double values[3]) {
    MPlug plug(node.handle(), attribute);
    for (unsigned int i = 0; i < 3; ++i)
        plug.child(i).setDouble(values[i]);
}

} // namespace

double ViewSettings::halfHeight() const {
    // Converts degrees to radians, then halves the angle. For example, 45 degrees gives
    // tan(22.5°), about 0.414, which is the half height of the image plane at distance 1.
    return std::tan(fovDegrees / kDegreesPerRadian / 2.0);
}

ViewSettings& viewSettings() {
    static ViewSettings settings;
    return settings;
}

void resetLens() {
    ViewSettings& settings = viewSettings();
    // Only the lens fields are copied from a default-built ViewSettings; width and height keep
    // their current values.
    const ViewSettings defaults;
    settings.fovDegrees = defaults.fovDegrees;
    settings.nearClip = defaults.nearClip;
    settings.farClip = defaults.farClip;
}

MStatus readCameraFrame(CameraFrame& frame) {
    host_detail::Node* shape = cameraShape();
    if (shape == nullptr)
        return MStatus(MS::kFailure, "the scene has no default camera");
    MDagPath path;
    MStatus status = MDagPath::getAPathTo(shape->handle(), path);
    if (!status)
        return status;
    const MMatrix world = path.inclusiveMatrix();
    // Row-vector matrices: row i is the image of camera axis i, row 3 the eye.
    const MVector x(world[0][0], world[0][1], world[0][2]);
    const MVector y(world[1][0], world[1][1], world[1][2]);
    const MVector z(world[2][0], world[2][1], world[2][2]);
    frame.eye = MPoint(world[3][0], world[3][1], world[3][2]);
    // Normalizing drops any scale in the matrix. The camera looks down its own -z, so f is the
    // negated z row.
    frame.s = x.normal();
    frame.u = y.normal();
    frame.f = -z.normal();
    frame.centerOfInterest = MPlug(shape->handle(), CameraAttributes::centerOfInterest).asDouble();
    return MS::kSuccess;
}

void eulerDegreesOf(const MVector& s, const MVector& u, const MVector& f, double degrees[3]) {
    // Rows of Rx * Ry * Rz: r0 = (cy cz, cy sz, -sy), r1 = (.., .., sx cy), r2 = (.., .., cx cy).
    const MVector r0 = s, r1 = u, r2 = -f;
    // The value is clamped because rounding can push r0.z slightly outside [-1, 1], where asin
    // gives NaN.
    const double sy = std::max(-1.0, std::min(1.0, -r0.z));
    const double y = std::asin(sy);
    const double cy = std::cos(y);
    double x = 0.0;
    double z = 0.0;
    // When cy is not zero, r0 = (cy cz, cy sz) gives z, and r1.z = sx cy with r2.z = cx cy gives
    // x. Otherwise z stays 0, and then r1.y = cx and r2.y = -sx give x.
    if (cy > 1e-12) {
        z = std::atan2(r0.y, r0.x);
        x = std::atan2(r1.z, r2.z);
    } else {
        // Gimbal lock: only x + z (or x - z) is defined; z = 0 leaves r1 = (sx sy, cx, 0).
        x = std::atan2(-r2.y, r1.y);
    }
    degrees[0] = x * kDegreesPerRadian;
    degrees[1] = y * kDegreesPerRadian;
    degrees[2] = z * kDegreesPerRadian;
}

MStatus lookAt(const MPoint& eye, const MPoint& center, const MVector& up) {
    host_detail::Node* transform = cameraTransform();
    host_detail::Node* shape = cameraShape();
    if (transform == nullptr || shape == nullptr)
        return MStatus(MS::kFailure, "the scene has no default camera");
    const MVector toCenter = center - eye;
    const double distance = toCenter.length();
    // The test is written as !(distance > 0) so that a NaN distance is refused too. Both refusals
    // return before any attribute is written.
    if (!(distance > 0.0))
        return MStatus(MS::kInvalidParameter, "the eye and the centre are the same point");
    const MVector f = toCenter / distance;
    // f × up is perpendicular to both vectors and gives screen right; u = s × f then completes a
    // right-handed frame. Example: eye (0, 0, 5), centre at the origin and up (0, 1, 0) give f =
    // (0, 0, -1), s = (1, 0, 0), u = (0, 1, 0), rotate (0, 0, 0) and centre of interest 5.
    const MVector side = f ^ up;
    const double sideLength = side.length();
    // The negated comparison also refuses a NaN length, which a zero up vector or a non-finite
    // input would produce.
    if (!(sideLength >= kParallelLimit))
        return MStatus(MS::kInvalidParameter, "the up vector is parallel to the view direction");
    const MVector s = side / sideLength;
    const MVector u = s ^ f;
    double rotate[3];
    eulerDegreesOf(s, u, f, rotate);
    const double translate[3] = {eye.x, eye.y, eye.z};
    setDouble3(*transform, host_detail::TransformAttributes::translate, translate);
    setDouble3(*transform, host_detail::TransformAttributes::rotate, rotate);
    MPlug(shape->handle(), CameraAttributes::centerOfInterest).setDouble(distance);
    return MS::kSuccess;
}

void viewRay(const CameraFrame& frame, const ViewSettings& settings, double x, double y,
             MPoint& nearPoint, MPoint& farPoint) {
    // Window coordinates become normalized ones in [-1, 1]: x = 0 gives -1, and x = width gives 1.
    const double ndcX = 2.0 * x / settings.width - 1.0;
    const double ndcY = 2.0 * y / settings.height - 1.0;
    const double h = settings.halfHeight();
    // d has a component of exactly 1 along f, so the two points lie on the planes nearClip and
    // farClip in front of the eye along f. They are not at those distances along the ray itself.
    const MVector d = frame.f + frame.s * (ndcX * h * settings.aspect()) + frame.u * (ndcY * h);
    nearPoint = frame.eye + d * settings.nearClip;
    farPoint = frame.eye + d * settings.farClip;
}

bool worldToWindow(const CameraFrame& frame, const ViewSettings& settings, const MPoint& point,
                   double& x, double& y) {
    const MVector q = point - frame.eye;
    const double z = q * frame.f;
    // Points behind the eye, or on its plane, have no projection; the negated test also catches
    // NaN.
    if (!(z > 0.0)) {
        x = 0.0;
        y = 0.0;
        return false;
    }
    const double h = settings.halfHeight();
    // This inverts viewRay's mapping. A point on the view axis lands at (width / 2, height / 2),
    // and a point with q·u = z·h lands at y = height.
    x = ((q * frame.s) / (z * h * settings.aspect()) + 1.0) * settings.width / 2.0;
    y = ((q * frame.u) / (z * h) + 1.0) * settings.height / 2.0;
    return true;
}

} // namespace host_viewport
