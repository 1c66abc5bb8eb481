#pragma once

// The shape that shows the painted mesh in weight colours while the paint tool runs. Its input
// is the skinned (deformed) mesh; computing its output refreshes the plug-in's mesh cache from
// that input, which the geometry override (MeshDisplayDrawOverride) then draws. It reports no
// bounding box and cannot be selected.

#include <maya/MObject.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MStatus.h>
#include <maya/MTypeId.h>

class MDataBlock;
class MPlug;

class MeshDisplayNode : public MPxSurfaceShape {
public:
    static constexpr const char* NODENAME = "vrdl2MeshDisplay";
    static const MTypeId NODEID;
    static constexpr const char* kDrawDbClassification = "drawdb/geometry/vrdl2MeshDisplay";

    // The mesh to show (input only).
    static MObject referenceMesh;
    // Reading it computes the node, and so refreshes the mesh cache from the input.
    static MObject fakeOutput;

    static void* creator();
    static MStatus initialize();

    MStatus compute(const MPlug& plug, MDataBlock& data) override;
    // The geometry is drawn again whenever the input changed.
    MStatus preEvaluation(const MDGContext& context,
                          const MEvaluationNode& evaluationNode) override;
    bool isBounded() const override;
    bool evalNodeAffectsDrawDb(const MEvaluationNode& evaluationNode) override;
};
