#pragma once

// One weight per vertex of a mesh from the host's current selection: 1 for a fully selected
// vertex, its soft-selection falloff for a softly selected one, 0 for the rest. Nothing of the
// mesh selected means the whole mesh, stored as no weights at all so whole-mesh work pays
// nothing.

#include "core/simpleBuffer.h"

#include <maya/MObject.h>

#include <functional>

class MDoubleArray;
class MFnComponent;
class MSelectionList;

class SelectionWeight {
public:
    // (vertex, weight) for each vertex a selection list contributes.
    using Action = std::function<void(int vertex, float weight)>;

    // Re-reads the rich selection (main part, then symmetry part) for that mesh shape, under a
    // new selection id.
    void init(const MObject& mesh);

    bool allVerts() const { return weights.empty(); }
    float vertWeight(unsigned int vertex) const { return allVerts() ? 1.0F : *weights.get(vertex); }
    // Empty when every vertex counts fully.
    void getWeights(MDoubleArray& values) const;

    // Raises each contributed vertex's weight to the contribution; the first contribution sizes
    // the weights to the mesh's vertex count, all 0.
    static void addWeightFromSelectionList(SimpleBuffer<float>& weights, const MObject& mesh,
                                           const MSelectionList& list);
    // Calls the action for every vertex contribution of the list's vertex, edge and face
    // components of that mesh, in list order.
    static void iterateSelectionList(const MObject& mesh, const MSelectionList& list,
                                     const Action& action);
    // The soft-selection weight of the element at that position of the component; 1 when the
    // component carries no weights.
    static float getComponentWeight(const MFnComponent& component, int elementPosition);

    SimpleBuffer<float> weights;
    // Changes at every init, so that caches built from the weights can tell they are stale.
    int selectionId = 0;
};
