#pragma once

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnGeometryFilter.h>
#include <maya/MIntArray.h>

// Function set on skin clusters: influences and weights in bulk.
//
// Influence indices given to and taken from the weight calls are physical: an influence's
// position among the existing "matrix" elements in ascending logical order. Weight arrays
// are vertex-major (value of component vertex j, influence k at j * influenceCount + k).
// A components object is a mesh-vertex component; the null object or a complete component
// stands for every vertex of the shape. The shape (or its transform) must be driven by the
// skin cluster.
class MFnSkinCluster : public MFnGeometryFilter {
public:
    MFnSkinCluster() = default;
    explicit MFnSkinCluster(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kSkinClusterFilter; }

    // The DAG nodes connected into the "matrix" elements, in physical order (elements with
    // nothing or a non-DAG node connected are skipped).
    unsigned int influenceObjects(MDagPathArray& paths, MStatus* status = nullptr) const;
    // The logical "matrix" index the influence is connected to.
    unsigned int indexForInfluenceObject(const MDagPath& influence,
                                         MStatus* status = nullptr) const;

    // Weights of every influence: influenceCount receives the number of "matrix" elements.
    MStatus getWeights(const MDagPath& shape, const MObject& components, MDoubleArray& weights,
                       unsigned int& influenceCount) const;
    MStatus getWeights(const MDagPath& shape, const MObject& components,
                       unsigned int influenceIndex, MDoubleArray& weights) const;
    MStatus getWeights(const MDagPath& shape, const MObject& components,
                       const MIntArray& influenceIndices, MDoubleArray& weights) const;

    // Sets the weights of the listed influences for the component's vertices. With normalize
    // the other influences of each vertex are scaled so that the row sums to 1 (the listed
    // ones too when the others cannot make up the rest). oldValues receives the previous
    // values in the same layout.
    MStatus setWeights(const MDagPath& shape, const MObject& components,
                       unsigned int influenceIndex, double value, bool normalize = true,
                       MDoubleArray* oldValues = nullptr);
    MStatus setWeights(const MDagPath& shape, const MObject& components,
                       const MIntArray& influenceIndices, const MDoubleArray& values,
                       bool normalize = true, MDoubleArray* oldValues = nullptr);

    // Per-vertex dual quaternion blend weights ("blendWeights"), one value per component
    // vertex.
    MStatus getBlendWeights(const MDagPath& shape, const MObject& components,
                            MDoubleArray& weights) const;
    MStatus setBlendWeights(const MDagPath& shape, const MObject& components,
                            const MDoubleArray& weights);
};
