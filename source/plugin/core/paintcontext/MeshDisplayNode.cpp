/*
 * Gives the display shape a mesh input that is neither stored nor readable and an integer output
 * that cannot be written, with the input driving the output. Pulling the output reads the input
 * mesh, with its transform applied, into the plug-in's mesh cache. preEvaluation marks the
 * geometry for redraw during normal-context evaluation, and the shape reports itself unbounded.
 */
#include "core/paintcontext/MeshDisplayNode.h"

#include "core/apiErrorReport.h"
#include "core/paintcontext/MeshCache.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnData.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlug.h>
#include <maya/MViewport2Renderer.h>

namespace {

constexpr const char* SOURCE_PATH = "source/plugin/core/paintcontext/meshDisplayNode";

// On failure, returns the reported error from the enclosing function; the do-while lets the macro
// stand as one statement after an if.
#define REPORT_ON_FAILURE(status)                                                                  \
    do {                                                                                           \
        const MStatus reportStatus_ = (status);                                                    \
        if (!reportStatus_)                                                                        \
            return reportApiError(reportStatus_, SOURCE_PATH, __LINE__);                           \
    } while (false)

} // namespace

const MTypeId MeshDisplayNode::NODEID(0x115A83);
MObject MeshDisplayNode::referenceMesh;
MObject MeshDisplayNode::fakeOutput;

void* MeshDisplayNode::creator() {
    return new MeshDisplayNode();
}

MStatus MeshDisplayNode::initialize() {
    MStatus status;

    MFnTypedAttribute typedAttribute;
    referenceMesh = typedAttribute.create("referenceMesh", "referenceMesh", MFnData::kMesh,
                                          MObject::kNullObj, &status);
    REPORT_ON_FAILURE(status);
    REPORT_ON_FAILURE(typedAttribute.setStorable(false));
    REPORT_ON_FAILURE(typedAttribute.setReadable(false));
    REPORT_ON_FAILURE(addAttribute(referenceMesh));

    MFnNumericAttribute numericAttribute;
    fakeOutput =
        numericAttribute.create("fakeOutput", "fakeOutput", MFnNumericData::kInt, 0, &status);
    REPORT_ON_FAILURE(status);
    REPORT_ON_FAILURE(numericAttribute.setWritable(false));
    REPORT_ON_FAILURE(numericAttribute.setStorable(false));
    REPORT_ON_FAILURE(addAttribute(fakeOutput));

    // Without this dependency a changed input would not dirty the output, so reading it would not
    // compute again and the cache would keep old positions.
    REPORT_ON_FAILURE(attributeAffects(referenceMesh, fakeOutput));
    return MS::kSuccess;
}

MStatus MeshDisplayNode::compute(const MPlug& plug, MDataBlock& data) {
    // Any other plug returns success without being computed.
    if (plug != fakeOutput)
        return MS::kSuccess;
    MStatus status;
    MDataHandle input = data.inputValue(referenceMesh, &status);
    REPORT_ON_FAILURE(status);
    // An input without a mesh (not connected yet) is a failure to read it as well; the cache
    // keeps what it had.
    REPORT_ON_FAILURE(MeshCache::current().updatePointsFromInputData(input));
    // Nothing is written to the output, so its value stays 0; marking it clean stops further reads
    // from computing until the input changes.
    data.setClean(plug);
    return MS::kSuccess;
}

MStatus MeshDisplayNode::preEvaluation(const MDGContext& context,
                                       const MEvaluationNode& evaluationNode) {
    // Evaluations in other contexts leave the draw state alone.
    if (context.isNormal())
        MHWRender::MRenderer::setGeometryDrawDirty(thisMObject(), true);
    return MS::kSuccess;
}

bool MeshDisplayNode::isBounded() const {
    return false;
}

// Every evaluation of this node counts as affecting what is drawn.
bool MeshDisplayNode::evalNodeAffectsDrawDb(const MEvaluationNode& evaluationNode) {
    return true;
}
