/*
 * init reads the host's rich selection and folds its main list and then its symmetry list into one
 * weight buffer through addWeightFromSelectionList. That function walks each list with
 * iterateSelectionList. The walk resolves each list item to the given mesh, dispatches on the
 * component type, and reports each touched vertex with the weight from getComponentWeight. The
 * buffer stays empty unless some vertex of that mesh is reported, and getWeights copies it out as
 * doubles.
 */
#include "core/SelectionWeight.h"

#include "core/Utils.h"

#include <maya/MDagPath.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnComponent.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MItMeshEdge.h>
#include <maya/MItMeshPolygon.h>
#include <maya/MItMeshVertex.h>
#include <maya/MRichSelection.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <cstdlib>

void SelectionWeight::init(const MObject& mesh) {
    selectionId = std::rand();
    // The old weights are dropped, so nothing of the previous selection carries over into the new
    // one.
    weights.release();

    MRichSelection richSelection;
    MGlobal::getRichSelection(richSelection, true);
    MSelectionList selection;
    richSelection.getSelection(selection);
    addWeightFromSelectionList(weights, mesh, selection);
    MSelectionList symmetry;
    richSelection.getSymmetry(symmetry);
    // Symmetry goes through the same maximum, so a vertex reached by both parts keeps the larger
    // weight: 0.4 from the main part and 0.9 from symmetry give 0.9.
    addWeightFromSelectionList(weights, mesh, symmetry);
}

void SelectionWeight::getWeights(MDoubleArray& values) const {
    values.setLength(static_cast<unsigned int>(weights.size));
    const float* source = weights.get();
    // Each float weight is widened to a double at the same index.
    for (std::uint64_t v = 0; v < weights.size; ++v)
        values[static_cast<unsigned int>(v)] = source[v];
}

void SelectionWeight::addWeightFromSelectionList(SimpleBuffer<float>& weights, const MObject& mesh,
                                                 const MSelectionList& list) {
    iterateSelectionList(mesh, list, [&weights, &mesh](int vertex, float weight) {
        // The buffer is sized on the first contribution, so a list with nothing of this mesh
        // leaves it empty, which reads as the whole mesh.
        if (weights.empty()) {
            weights.resize(static_cast<std::uint64_t>(MFnMesh(mesh).numVertices()));
            weights.setValues(0.0F);
        }
        // The host's iterators walk only vertices the mesh has; a mesh that changed its
        // vertex count under the selection must still not be written past.
        if (vertex < 0 || static_cast<std::uint64_t>(vertex) >= weights.size)
            return;
        float& current = *weights.get(static_cast<std::uint64_t>(vertex));
        // The maximum is kept, not a sum. A vertex reached through two faces weighted 0.5 and 0.8
        // ends at 0.8, and no weight exceeds its largest contribution.
        current = std::max(current, weight);
    });
}

namespace {

void iterateVertices(const MDagPath& path, const MObject& component, const MFnComponent& fn,
                     const SelectionWeight::Action& action) {
    // position counts the iterator's steps and indexes the component's weights, so it advances
    // with every element.
    int position = 0;
    for (MItMeshVertex it(path, component); !it.isDone(); it.next(), ++position)
        action(it.index(), SelectionWeight::getComponentWeight(fn, position));
}

void iterateFaces(const MDagPath& path, const MObject& component, const MFnComponent& fn,
                  const SelectionWeight::Action& action) {
    int position = 0;
    MIntArray vertices;
    for (MItMeshPolygon it(path, component); !it.isDone(); it.next(), ++position) {
        const float weight = SelectionWeight::getComponentWeight(fn, position);
        // Every vertex of a face gets the face's weight; a vertex shared by several selected faces
        // is reported once per face.
        it.getConnectedVertices(vertices);
        for (unsigned int i = 0; i < vertices.length(); ++i)
            action(vertices[i], weight);
    }
}

void iterateEdges(const MDagPath& path, const MObject& component, const MFnComponent& fn,
                  const SelectionWeight::Action& action) {
    int position = 0;
    for (MItMeshEdge it(path, component); !it.isDone(); it.next(), ++position) {
        const float weight = SelectionWeight::getComponentWeight(fn, position);
        // Both end vertices of an edge get the edge's weight.
        action(it.index(0), weight);
        action(it.index(1), weight);
    }
}

} // namespace

void SelectionWeight::iterateSelectionList(const MObject& mesh, const MSelectionList& list,
                                           const Action& action) {
    for (unsigned int i = 0; i < list.length(); ++i) {
        MDagPath path;
        MObject component;
        // Items without a DAG path are skipped.
        if (!list.getDagPath(i, path, component))
            continue;
        // Items that lead to another shape, and whole objects selected without a component, add
        // nothing.
        if (!Utils::saferExtendToShape(path) || path.node() != mesh || component.isNull())
            continue;
        const MFnComponent fn(component);
        switch (fn.componentType()) {
        case MFn::kMeshVertComponent:
            iterateVertices(path, component, fn, action);
            break;
        case MFn::kMeshPolygonComponent:
            iterateFaces(path, component, fn, action);
            break;
        case MFn::kMeshEdgeComponent:
            iterateEdges(path, component, fn, action);
            break;
        // Any other component type is ignored.
        default:
            break;
        }
    }
}

float SelectionWeight::getComponentWeight(const MFnComponent& component, int elementPosition) {
    // A component without weights counts every element fully, as a hard selection does.
    if (!component.hasWeights())
        return 1.0F;
    return component.weight(elementPosition).influence();
}
