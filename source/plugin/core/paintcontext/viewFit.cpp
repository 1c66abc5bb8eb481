#include "core/paintcontext/viewFit.h"

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnTransform.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>
#include <maya/MVector.h>

MStatus viewFit(const MPoint& centre) {
    M3dView view = M3dView::active3dView();
    MDagPath cameraShape;
    MStatus status = view.getCamera(cameraShape);
    if (!status)
        return status;
    MDagPath cameraTransform = cameraShape;
    status = cameraTransform.pop(1);
    if (!status)
        return status;

    // In camera space the line of sight is the z axis: dropping z keeps the point's place in
    // the image plane, which is where the camera has to go.
    MPoint inCamera = centre * cameraTransform.inclusiveMatrixInverse();
    inCamera.z = 0.0;
    const MPoint eye = inCamera * cameraTransform.inclusiveMatrix();
    MFnTransform transform(cameraTransform, &status);
    if (!status)
        return status;
    status = transform.setTranslation(MVector(eye), MSpace::kWorld);
    if (!status)
        return status;

    // Measured from where the camera now is.
    const MVector toCentre(centre * cameraTransform.inclusiveMatrixInverse());
    MPlug centreOfInterest =
        MFnDependencyNode(cameraShape.node()).findPlug("centerOfInterest", false, &status);
    if (!status)
        return status;
    status = centreOfInterest.setDouble(toCentre.length());
    if (!status)
        return status;
    return view.refresh(false, false);
}
