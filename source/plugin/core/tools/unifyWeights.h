#pragma once

// Unify weights: every connected patch of selected vertices (or, in single cluster mode, all
// selected vertices together) moves toward one common distribution, the normalized sum of the
// patch's rows, by each vertex's selection weight times the overall effect.

#include <maya/MStatus.h>

class LayerWeightsChange;
class SelectionWeight;
class SkinLayer;
struct UnifyWeightsOptions;

// change must be bound to the layer; it receives the before-image of the changed vertices.
// Fails only when the manager's input mesh cannot be read.
MStatus unifyWeights(SkinLayer& layer, LayerWeightsChange& change, const SelectionWeight& selection,
                     const UnifyWeightsOptions& options);
