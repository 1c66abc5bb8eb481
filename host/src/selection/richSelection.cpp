/*
 * Builds the widened selection as two lists: a main list and a mirrored symmetry list. Items that
 * are not mesh components are copied into main unchanged. Mesh components are first gathered per
 * mesh into seed vertices. Main then gets either the validated components as given, or one
 * falloff-weighted vertex component per mesh. Symmetry mirrors each mesh's seeds and adds them the
 * same way. The MeshSeeds vector carries per-mesh state between these passes.
 */
#include "richSelection.h"

#include "../graph/ComponentImpl.h"
#include "../mesh/MeshDataImpl.h"
#include "../nodes/MeshNode.h"
#include "meshComponents.h"
#include "mirrorVertices.h"
#include "softFalloff.h"

#include <maya/MFnSingleIndexedComponent.h>

#include <algorithm>

namespace host_detail {

namespace {

// The selected vertices of one mesh, gathered over every component item that names it.
struct MeshSeeds {
    MDagPath path;
    MObject node;
    MObject keepAlive;
    const MeshGeometry* mesh = nullptr;
    // One flag per mesh vertex, so seeds lists each vertex once across all items that name this
    // mesh.
    std::vector<char> listed;
    std::vector<int> seeds;
    // Set once this mesh's single weighted component has gone into main.
    bool emitted = false;
};

// A mesh component item: its path, component and mesh geometry. False for everything else.
bool readMeshComponent(const MSelectionList& list, unsigned int index, MDagPath& path,
                       const ComponentImpl*& component) {
    MPlug plug;
    // A successful getPlug means the item is a plug, not a component.
    if (list.getPlug(index, plug))
        return false;
    MObject object;
    if (!list.getDagPath(index, path, object))
        return false;
    component = componentOf(object);
    if (component == nullptr || !isMeshComponentKind(component->kind))
        return false;
    // Components added through the API may name the transform above the mesh.
    if (!path.hasFn(MFn::kMesh))
        path.extendToShape();
    return path.node().hasFn(MFn::kMesh);
}

// Tries the item as a plug, then as a DAG path with its component, then as a node, and adds the
// first form that reads; false turns merging off.
void copyItem(const MSelectionList& from, unsigned int index, MSelectionList& to) {
    MPlug plug;
    if (from.getPlug(index, plug)) {
        to.add(plug, false);
        return;
    }
    MDagPath path;
    MObject component;
    if (from.getDagPath(index, path, component)) {
        to.add(path, component, false);
        return;
    }
    MObject node;
    if (from.getDependNode(index, node))
        to.add(node, false);
}

// Moves the given vectors into the new component's implementation object.
MObject makeComponent(MFn::Type kind, std::vector<int> elements, std::vector<float> weights) {
    MFnSingleIndexedComponent fn;
    MObject object = fn.create(kind);
    ComponentImpl* component = componentOf(object);
    component->elements = std::move(elements);
    component->weights = std::move(weights);
    return object;
}

// Finds the entry for a mesh node, or appends one and reads its displayed mesh once, falling back
// to a shared default geometry. The search is linear, and the returned reference holds only until
// the next append.
MeshSeeds& seedsFor(std::vector<MeshSeeds>& all, const MDagPath& path) {
    const MObject node = path.node();
    for (MeshSeeds& seeds : all) {
        if (seeds.node == node)
            return seeds;
    }
    all.emplace_back();
    MeshSeeds& seeds = all.back();
    seeds.path = path;
    seeds.node = node;
    const MeshDataImpl* data = displayedMesh(node, seeds.keepAlive);
    static const MeshGeometry empty;
    seeds.mesh = data != nullptr ? &data->read() : &empty;
    seeds.listed.assign(seeds.mesh->vertexCount(), 0);
    return seeds;
}

// The vertex component standing for `vertices` of a mesh: weighted by the falloff when soft
// selection is on, plain (ascending) otherwise. Null when it would be empty.
MObject vertexSelection(const MeshGeometry& mesh, std::vector<int> vertices,
                        const SoftSelectionSettings& settings) {
    // Empty input gives a null object, which callers check before adding it.
    if (vertices.empty())
        return MObject();
    if (!settings.enabled) {
        // Plain components are sorted ascending, because seeds arrive in selection order.
        std::sort(vertices.begin(), vertices.end());
        return makeComponent(MFn::kMeshVertComponent, std::move(vertices), {});
    }
    std::vector<int> weighted;
    std::vector<float> weights;
    softWeights(mesh.points().data(), mesh.vertexCount(), vertices, settings.distance, weighted,
                weights);
    return makeComponent(MFn::kMeshVertComponent, std::move(weighted), std::move(weights));
}

void gatherSeeds(const MSelectionList& selection, std::vector<MeshSeeds>& meshes) {
    // Each mesh component item adds its vertices to its mesh's seeds, in selection order.
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MDagPath path;
        const ComponentImpl* component = nullptr;
        if (!readMeshComponent(selection, i, path, component))
            continue;
        MeshSeeds& seeds = seedsFor(meshes, path);
        appendComponentVertices(*seeds.mesh, component->kind, component->elements, seeds.listed,
                                seeds.seeds);
    }
}

void addMain(const MSelectionList& selection, const SoftSelectionSettings& settings,
             std::vector<MeshSeeds>& meshes, MSelectionList& main) {
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MDagPath path;
        const ComponentImpl* component = nullptr;
        if (!readMeshComponent(selection, i, path, component)) {
            // Items that are not mesh components pass to main unchanged.
            copyItem(selection, i, main);
            continue;
        }
        MeshSeeds& seeds = seedsFor(meshes, path);
        // Without soft selection, each item keeps its own kind with invalid indices dropped, and
        // merging is on so that repeated items of one mesh combine.
        if (!settings.enabled) {
            std::vector<int> valid =
                validElements(*seeds.mesh, component->kind, component->elements);
            if (!valid.empty())
                main.add(path, makeComponent(component->kind, std::move(valid), {}), true);
            continue;
        }
        // The falloff of a mesh comes from all its selected components at once: one weighted
        // component per mesh, where the mesh is first named.
        if (seeds.emitted)
            continue;
        seeds.emitted = true;
        const MObject weighted = vertexSelection(*seeds.mesh, seeds.seeds, settings);
        if (!weighted.isNull())
            main.add(path, weighted, false);
    }
}

void addSymmetry(const SoftSelectionSettings& settings, const std::vector<MeshSeeds>& meshes,
                 MSelectionList& symmetry) {
    for (const MeshSeeds& seeds : meshes) {
        const MeshGeometry& mesh = *seeds.mesh;
        // Mirrors each gathered mesh's seeds, dropping vertices that have no counterpart; the
        // result is weighted when soft selection is on.
        const std::vector<int> mirrored =
            mirrorVertices(mesh.points().data(), mesh.vertexCount(), seeds.seeds, settings.axis);
        const MObject component = vertexSelection(mesh, mirrored, settings);
        if (!component.isNull())
            symmetry.add(seeds.path, component, false);
    }
}

} // namespace

void buildRichSelection(const MSelectionList& selection, const SoftSelectionSettings& settings,
                        MSelectionList& main, MSelectionList& symmetry) {
    // Both outputs are cleared first, so they hold only the result of this call.
    main.clear();
    symmetry.clear();
    std::vector<MeshSeeds> meshes;
    // Seeds are needed only for the falloff or the mirror; otherwise addMain creates mesh entries
    // only to validate indices.
    if (settings.enabled || settings.symmetry)
        gatherSeeds(selection, meshes);
    addMain(selection, settings, meshes, main);
    if (settings.symmetry)
        addSymmetry(settings, meshes, symmetry);
}

} // namespace host_detail
