// Defaults of plug-in shapes and of their selection interface, which this host never asks.

#include <maya/MDGContext.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MPxSurfaceShapeUI.h>

MDGContext MDGContext::fsNormal;

MStatus MPxSurfaceShape::preEvaluation(const MDGContext&, const MEvaluationNode&) {
    return MS::kSuccess;
}

bool MPxSurfaceShape::evalNodeAffectsDrawDb(const MEvaluationNode&) {
    return false;
}

bool MPxSurfaceShape::isBounded() const {
    return false;
}

bool MPxSurfaceShapeUI::select(MSelectInfo&, MSelectionList&, MPointArray&) const {
    return false;
}

bool MPxSurfaceShapeUI::selectVertices(MSelectInfo&, MSelectionList&, MPointArray&) const {
    return false;
}

void MPxSurfaceShapeUI::drawVertices(const MDrawRequest&, M3dView&) const {}
