#pragma once

// Turns brush stamps into weight changes on one layer. A stroke begins on a layer and a paint
// target (an influence, the mask or the dual-quaternion weights), receives stamps, and ends.
// A stamp is applied over its vertices in parallel slices with the formula of the stroke's
// paint mode, limited, recorded for undo, reported to the mixer and, with interactive mirror
// on, mirrored.
//
// A stroke does not accumulate within itself: replace, add and scale compute every stamp from
// the weights the layer had when the stroke began, with the highest paint value and opacity
// any stamp of the stroke reached at each vertex (the stroke cache). Smooth and sharpen work
// from the weights as they are before each application.
//
// Costs follow the stamp, not the mesh: the stroke-start rows are copied when the stroke first
// touches them, smoothing copies the rows an iteration reads, and a new stroke clears only the
// stroke-cache entries the last one raised. setWholeLayerCopies switches to copying whole
// layers, which gives the same weights; the tests compare the two.

#include "core/paintcontext/ApplyPaintValuesTask.h"
#include "core/paintcontext/VectorMath.h"
#include "core/transfer/MirrorOptions.h"
#include "core/vertexIndexSet.h"
#include "core/vertexrange.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class LayerWeightsChange;
class SelectionWeight;
class SkinLayer;
class SkinLayerManager;
class SurfaceNeighbourPointCloud;

class BrushHandler {
public:
    // One stamp's geometric input.
    struct StampInput {
        std::int32_t projectionMode = BRUSH_PROJECTION_SURFACE;
        // When set, the first stamp of a mirrored stroke fixes the side mirrored from for the
        // rest of the stroke; when clear, every stamp's mirror picks its side from its own
        // vertices.
        bool decideMirrorSide = true;
        VectorMath::vector centre;
        const int* seeds = nullptr;
        std::uint64_t seedCount = 0;
        const VectorMath::ConicalFrustum* frustum = nullptr;
    };

    // Binds the handler to a manager's mesh: the stroke cache is sized to its vertex count.
    // The neighbour table is shared: it stays valid for the strokes of this binding whatever
    // happens to whoever built it.
    void startTool(SkinLayerManager& manager, std::shared_ptr<SurfaceNeighbourPointCloud> cloud);

    // A stroke on the manager's current layer and its current paint target; without a manager
    // or a current layer the stroke is not valid and stamps do nothing.
    void beginStroke(LayerWeightsChange& change, const PaintModeSettings& settings);
    // The change is bound to the layer and receives the stroke's undo data; it must outlive
    // the stroke.
    void beginStroke(LayerWeightsChange& change, const PaintModeSettings& settings,
                     SkinLayer& layer, std::int32_t target);

    // Refills the stamp range with the vertices under the brush and raises the stroke cache.
    // positions: x, y, z per vertex of the painted mesh, positionCount vertices.
    void collectStampRange(const float* positions, std::size_t positionCount,
                           const StampInput& input, const SelectionWeight& selection);
    // Applies the collected stamp.
    void stamp();
    // Nothing to do: the undo record belongs to the caller, and the next stroke starts afresh.
    void endStroke() {}

    // Stamp ranges filled by hand (the flood, tests): empties the range, and adds a vertex with
    // its stroke-cache entries set, or raised as a brush raises them.
    void clearStampRange();
    void setStampVertex(unsigned int vertex, float value, float opacity);
    void raiseStampVertex(unsigned int vertex, float value, float opacity);

    // Whether the stroke begun last can paint: it was valid, and its layer is still in its
    // manager's tree (a layer taken out since, or gone with its manager, is never touched).
    bool isStrokeValid() const;
    SkinLayerManager* getManager() const { return manager; }
    SkinLayer* getStrokeLayer() const { return task.layer; }
    const VertexRange& getStampRange() const { return stampRange; }
    const StrokeCache& getStrokeCache() const { return task.strokeCache; }
    const Transfer::MirrorOptions& getMirrorOptions() const { return mirrorOptions; }

    // Copies whole layers and clears the whole stroke cache, as the plain definition of the
    // modes does. Same weights, slower on large meshes; for the tests.
    void setWholeLayerCopies(bool whole) { wholeLayerCopies = whole; }

private:
    void prepareTarget();
    void cachePreviousValuesAtBegin();
    void clearStrokeCache();
    void rememberStampVertices();
    void decideMirrorSide(const StampInput& input);
    void applyPaintValuesOnRange();
    void captureUndo();
    void copyPreviousValues();
    void captureMirrorDestinations();
    unsigned int meshVertexCount() const;
    const float* targetValues() const;
    unsigned int targetWidth() const;

    ApplyPaintValuesTask task;
    VertexRange stampRange;
    SkinLayerManager* manager = nullptr;
    std::shared_ptr<SurfaceNeighbourPointCloud> cloud;
    Transfer::MirrorOptions mirrorOptions;
    // Id of the stroke's layer, to find out whether it is still in the tree without touching
    // a layer that may be gone.
    std::int32_t strokeLayerId = -1;
    // Vertices whose stroke-cache entries this stroke raised.
    VertexIndexSet strokeVertices;
    bool wholeLayerCopies = false;
};

// The change-type bits of a stamp on that target.
unsigned int calcStampChangeType(std::int32_t target);

// Paints every selected vertex once (weighted by the soft selection of the manager's mesh)
// with the settings, as one stamp: iterations, the influence limit and interactive mirror
// apply as for a brush stamp.
void floodPaint(SkinLayer& layer, std::int32_t target, const PaintModeSettings& settings,
                LayerWeightsChange& change);
