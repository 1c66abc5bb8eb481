#pragma once

// Assign to closest joint: every vertex moves toward full weight on the influence whose bone
// segment is nearest to it, by its selection weight. Unselected vertices keep their weights.

#include <maya/MStatus.h>

#include <vector>

class LayerWeightsChange;
class SelectionWeight;
class SkinLayer;

// change must be bound to the layer; it receives the before-image of every vertex. Influences
// must be influences of the manager's skin cluster (invalid parameter otherwise, and for an
// empty list); a manager without a skin cluster has no bones to measure (failure). A failed
// read of the mesh points returns the host's status. Nothing changes on any failure.
MStatus assignToClosestJoint(SkinLayer& layer, LayerWeightsChange& change,
                             const std::vector<unsigned int>& influences,
                             const SelectionWeight& selection);
