#pragma once

// What an export writes, taken from the scene as an ImportedAsset (the same plain form the
// readers give the builder): per skin cluster, its mesh at the bind pose (the geometry that
// feeds the skin cluster, with its polygons and per-vertex UVs: the first corner's, with a
// warning in the asset when some vertex has several) on a top-level node named after the
// shape's transform, at the shape's current world matrix (points stay in object space);
// the influences with their DAG ancestors, at their current world
// matrices, influences as joints; the bind pre-matrices; the current weights, every existing
// weight element of an influence that has a "matrix" element.

#include "ImportedAsset.h"

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <vector>

namespace host_interchange {

// The skin clusters of the scene, or with selectedOnly those whose shape (or its transform,
// or the skin cluster itself) is selected, in creation order.
std::vector<MObject> sceneSkinClusters(bool selectedOnly);

MStatus collectSkinnedAsset(const std::vector<MObject>& skinClusters, ImportedAsset& out);

} // namespace host_interchange
