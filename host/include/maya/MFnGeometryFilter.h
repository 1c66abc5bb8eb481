#pragma once

#include <maya/MFnDependencyNode.h>
#include <maya/MObjectArray.h>

// Function set on deformers: the shapes a deformer reads ("input[i].inputGeometry") and the
// shapes it drives ("outputGeometry[i]"), found by walking the graph from those plugs to the
// nearest mesh node.
class MFnGeometryFilter : public MFnDependencyNode {
public:
    MFnGeometryFilter() = default;
    explicit MFnGeometryFilter(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kGeometryFilt; }

    // One shape per existing element, in logical order.
    MStatus getInputGeometry(MObjectArray& objects) const;
    MStatus getOutputGeometry(MObjectArray& objects) const;
    // The logical index of the "outputGeometry" element that drives the shape; fails with
    // kInvalidParameter when the deformer does not drive it.
    unsigned int indexForOutputShape(const MObject& shape, MStatus* status = nullptr) const;
    MObject inputShapeAtIndex(unsigned int index, MStatus* status = nullptr) const;
    MObject outputShapeAtIndex(unsigned int index, MStatus* status = nullptr) const;
    unsigned int numOutputConnections(MStatus* status = nullptr) const;
    unsigned int indexForOutputConnection(unsigned int connectionIndex,
                                          MStatus* status = nullptr) const;

    float envelope(MStatus* status = nullptr) const;
    MStatus setEnvelope(float envelope);
};
