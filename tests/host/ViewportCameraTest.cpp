/*
 * Tests the viewport camera's projection. The viewCamera script command sets eye, center, up,
 * field of view, window size and clip planes, and readCameraFrame reads back a frame that
 * worldToWindow and viewRay combine with the global viewSettings(). Because those settings are
 * shared by every test, SetUp and TearDown both reset them. Each test starts from a new scene and
 * ends by flushing undo. The M3dView API is checked to report the same camera and the same rays.
 */
#include "commands/CommandEngine.h"
#include "viewport/ViewCamera.h"

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MGlobal.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using host_viewport::CameraFrame;
using host_viewport::ViewSettings;

// The tolerance is 1e-6 scaled by the expected magnitude, with a floor of 1: near zero it is an
// absolute 1e-6, and for an expected 200 it allows 2e-4.
void expectNear(double expected, double actual) {
    EXPECT_NEAR(expected, actual, 1e-6 * std::max(1.0, std::fabs(expected)));
}

class ViewCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_viewport::viewSettings() = ViewSettings();
        run("file -new -f");
    }
    void TearDown() override {
        // Undo entries left at exit would outlive the scene they name.
        run("flushUndo");
        host_viewport::viewSettings() = ViewSettings();
    }

    // Runs with display off so the commands print nothing during the tests.
    static MStatus run(const char* text) {
        host_commands::RunOptions quiet;
        quiet.display = false;
        return host_commands::runScript(text, quiet);
    }
    // A failed read is reported, but a default frame is still returned so the caller can go on.
    static CameraFrame frame() {
        CameraFrame camera;
        EXPECT_TRUE(host_viewport::readCameraFrame(camera));
        return camera;
    }
    // The eye is 10 above the origin with a 90 degree field of view, so the ground half-width is
    // 10 * tan(45) = 10 units over 200 pixels. That gives 20 pixels per unit, centered at (200,
    // 200).
    static void lookDown() {
        ASSERT_TRUE(run("viewCamera -eye 0 10 0 -center 0 0 0 -up 0 0 -1 -fov 90 -size 400 400"));
    }
};

TEST_F(ViewCameraTest, GroundPointsOfTheTopViewLandOnTheirWindowPositions) {
    lookDown();
    const double points[][2] = {{0, 0}, {1, 0}, {0, 1}, {-3.5, 2}, {7, -9}};
    for (const auto& ground : points) {
        double x = -1, y = -1;
        EXPECT_TRUE(host_viewport::worldToWindow(frame(), host_viewport::viewSettings(),
                                                 MPoint(ground[0], 0, ground[1]), x, y));
        // Window y grows toward the up vector -z, so ground z = 1 lands at y = 200 - 20 = 180.
        // Ground x = 1 lands at x = 220.
        expectNear(200 + 20 * ground[0], x);
        expectNear(200 - 20 * ground[1], y);
    }
}

// Both ends of each ray project back to the window point they came from, including points outside
// the 640x360 window such as (-50, 400).
TEST_F(ViewCameraTest, WorldToWindowInvertsTheViewRay) {
    ASSERT_TRUE(run("viewCamera -eye 3 4 5 -center -1 0.5 2 -up 0 1 0 -fov 30 -size 640 360 "
                    "-clip 0.5 200"));
    const double windows[][2] = {{0, 0}, {640, 360}, {320, 180}, {17, 301}, {-50, 400}};
    const CameraFrame camera = frame();
    for (const auto& window : windows) {
        MPoint nearPoint, farPoint;
        host_viewport::viewRay(camera, host_viewport::viewSettings(), window[0], window[1],
                               nearPoint, farPoint);
        for (const MPoint& point : {nearPoint, farPoint}) {
            double x = 0, y = 0;
            ASSERT_TRUE(
                host_viewport::worldToWindow(camera, host_viewport::viewSettings(), point, x, y));
            expectNear(window[0], x);
            expectNear(window[1], y);
        }
        // The ray's f component is 1: the near point is NEAR in front of the eye.
        expectNear(0.5, (nearPoint - camera.eye) * camera.f);
        expectNear(200, (farPoint - camera.eye) * camera.f);
    }
}

TEST_F(ViewCameraTest, PointsBehindTheEyeHaveNoWindowPosition) {
    lookDown();
    // The outputs start at 5 to show that a refused projection overwrites them with zero. The
    // point at y 20 is above an eye at y 10 that looks down.
    double x = 5, y = 5;
    EXPECT_FALSE(host_viewport::worldToWindow(frame(), host_viewport::viewSettings(),
                                              MPoint(0, 20, 0), x, y));
    EXPECT_EQ(0.0, x);
    EXPECT_EQ(0.0, y);
}

TEST_F(ViewCameraTest, TheViewFollowsTheCameraTransform) {
    // Only the camera translate changes, so the view still looks straight down. Ground (2, 0, 0)
    // is now under the eye and lands in the window center.
    lookDown();
    ASSERT_TRUE(run("setAttr persp.translate 2 10 0"));
    double x = 0, y = 0;
    ASSERT_TRUE(host_viewport::worldToWindow(frame(), host_viewport::viewSettings(),
                                             MPoint(2, 0, 0), x, y));
    expectNear(200, x);
    expectNear(200, y);
}

TEST_F(ViewCameraTest, TheDefaultViewLooksFromTheCornerAtTheOrigin) {
    const CameraFrame camera = frame();
    expectNear(28, camera.eye.x);
    expectNear(21, camera.eye.y);
    expectNear(28, camera.eye.z);
    const MPoint center = camera.center();
    EXPECT_NEAR(0, center.distanceTo(MPoint(0, 0, 0)), 1e-9);
    // The center of interest is the eye's distance to the origin: sqrt(784 + 441 + 784) =
    // sqrt(2009), about 44.82.
    expectNear(std::sqrt(28.0 * 28 + 21 * 21 + 28 * 28), camera.centerOfInterest);
    EXPECT_NEAR(0, camera.s.y, 1e-12); // no roll
}

// Each refused edit must leave the lookDown settings untouched: eye height 10, fov 90, width 400
// and near clip 0.1. The cases are an eye equal to the center, an up vector along the view
// direction, fov at 0 or 180, a zero size or a width of 4097, a zero near clip, and near not below
// far. Further cases are a two-value eye, no flags, and a query with two flags. In "-fov 30 -clip
// 2 1" the valid fov is not applied either, so an edit is all or nothing.
TEST_F(ViewCameraTest, RefusedEditsChangeNothing) {
    lookDown();
    const char* refused[] = {
        "viewCamera -eye 1 1 1 -center 1 1 1",
        "viewCamera -up 0 -1 0",
        "viewCamera -fov 0",
        "viewCamera -fov 180",
        "viewCamera -size 0 10",
        "viewCamera -size 10 4097",
        "viewCamera -clip 0 10",
        "viewCamera -clip 5 5",
        "viewCamera -fov 30 -clip 2 1",
        "viewCamera -eye 1 2",
        "viewCamera",
        "viewCamera -q -eye -fov",
    };
    for (const char* text : refused) {
        EXPECT_FALSE(run(text)) << text;
        const CameraFrame camera = frame();
        expectNear(10, camera.eye.y);
        EXPECT_EQ(90.0, host_viewport::viewSettings().fovDegrees) << text;
        EXPECT_EQ(400, host_viewport::viewSettings().width) << text;
        EXPECT_EQ(0.1, host_viewport::viewSettings().nearClip) << text;
    }
}

TEST_F(ViewCameraTest, TheApiViewAndFrameGiveTheCameraAndTheRay) {
    lookDown();
    M3dView view = M3dView::active3dView();
    MDagPath camera;
    ASSERT_TRUE(view.getCamera(camera));
    EXPECT_EQ(MString("|persp|perspShape"), camera.fullPathName());
    MPoint nearPoint, farPoint;
    ASSERT_TRUE(view.viewToWorld(220, 180, nearPoint, farPoint));
    // (220, 180) is ground point (1, 0, 1); the ray goes down through it.
    const MVector direction = farPoint - nearPoint;
    // This intersects the ray with the ground plane y = 0: t is chosen so that nearPoint.y + t *
    // direction.y becomes zero.
    const double t = nearPoint.y / -direction.y;
    const MPoint ground = nearPoint + direction * t;
    expectNear(1, ground.x);
    expectNear(1, ground.z);
}

} // namespace
