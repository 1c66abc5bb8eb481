/*
 * Drives brush strokes over one layer through the shared task that the ApplyPaintValues workers
 * read. startTool binds a manager and its neighbour table and sizes the stroke cache. beginStroke
 * checks the layer and target, fills the task and, for replace, add and scale, prepares the
 * stroke-start rows. Stamps fill the stamp range through setStampVertex, raiseStampVertex or the
 * brush, and stamp applies it: undo capture, the per-iteration row copies, the parallel workers
 * and then the mirror, in that order. strokeVertices records every raised stroke-cache entry, so
 * the next stroke can zero just those.
 */
#include "core/paintcontext/brushHandler.h"

#include "core/FlushUpdates.h"
#include "core/LayerWeightsChange.h"
#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"
#include "core/assertions.h"
#include "core/paintcontext/SurfaceNeighbourPointCloud.h"
#include "core/paintcontext/paintModeFormulas.h"
#include "core/threading2.h"
#include "core/transfer/transfer.h"

#include <algorithm>

// Influence columns and the undefined target both report plain weight changes; only the
// dual-quaternion and mask targets have bits of their own.
unsigned int calcStampChangeType(std::int32_t target) {
    if (target == PAINT_TARGET_DQ)
        return VertexRange::CHANGE_DQ_WEIGHTS;
    if (target == PAINT_TARGET_MASK)
        return VertexRange::CHANGE_MASK;
    return VertexRange::CHANGE_WEIGHTS;
}

void BrushHandler::startTool(SkinLayerManager& toolManager,
                             std::shared_ptr<SurfaceNeighbourPointCloud> neighbours) {
    // A stroke begun on the earlier binding has no cache entries any more.
    task.validStroke = false;
    // Cleared before the resize, while the cache still has the old binding's size.
    clearStrokeCache();
    manager = &toolManager;
    cloud = std::move(neighbours);
    // From here on, meshVertexCount returns this size, the mesh's vertex count at binding time.
    task.strokeCache.resize(toolManager.getMeshVertCount());
    // A table of another mesh would send the walks and the smoothing to vertices this mesh
    // does not have.
    if (cloud != nullptr && cloud->getVertexCount() != task.strokeCache.size())
        cloud.reset();
    // The task keeps a raw pointer; the shared pointer member keeps the table alive for as long as
    // the binding lasts.
    task.neighbours = cloud.get();
}

void BrushHandler::beginStroke(LayerWeightsChange& change, const PaintModeSettings& settings) {
    // Without a manager there is no current layer to ask for.
    SkinLayer* layer = manager != nullptr ? manager->getCurrentLayer() : nullptr;
    if (layer == nullptr) {
        task.validStroke = false;
        return;
    }
    beginStroke(change, settings, *layer, layer->getCurrPaintTarget());
}

void BrushHandler::beginStroke(LayerWeightsChange& change, const PaintModeSettings& settings,
                               SkinLayer& layer, std::int32_t target) {
    // The stroke stays invalid until every check below passes, so each early return leaves a
    // stroke whose stamps do nothing.
    task.validStroke = false;
    const std::int32_t mode = settings.mode;
    const bool smoothOrSharpen = PaintModeFormulas::isSmoothOrSharpen(mode);
    // Unknown modes and target values below PAINT_TARGET_DQ are refused.
    if (!PaintModeFormulas::isPaintMode(mode) || target < PAINT_TARGET_DQ)
        return;
    // The undefined target is accepted only by smooth and sharpen, which then work on every
    // influence (see prepareTarget).
    if (!smoothOrSharpen && target == PAINT_TARGET_UNDEFINED)
        return;
    // The stroke cache is sized to the bound manager's mesh: a layer of another manager cannot
    // be painted with it.
    if (manager == nullptr || &layer.getManager() != manager)
        return;
    // A group's influence and dual-quaternion weights are the mix of its layers: the next mix
    // would undo the stroke. Its mask is its own.
    if (!layer.getChildren().empty() && target != PAINT_TARGET_MASK)
        return;

    // Set before prepareTarget, which may clear it again when the target cannot be painted.
    task.validStroke = true;
    task.change = &change;
    change.setLayer(layer);
    // The previous stroke's stroke-cache entries are zeroed before this stroke raises any.
    clearStrokeCache();

    task.paintTarget = target;
    task.layer = &layer;
    // The id lets isStrokeValid check later that the layer is still in the tree.
    strokeLayerId = layer.getId();
    task.settings = settings;
    task.neighbours = cloud.get();
    task.redistribute = settings.redistributeRemovedWeight;
    task.smoothOrSharpen = smoothOrSharpen;
    task.influencesLimit = settings.influencesLimit;
    // Defaults to column 0; prepareTarget replaces it when an influence is painted.
    task.paintedColumn = 0;
    // Influence targets keep targetList null, and every later step uses that to tell them apart
    // from list targets.
    task.targetList = target == PAINT_TARGET_MASK ? &layer.mask
                      : target == PAINT_TARGET_DQ ? &layer.dqWeights
                                                  : nullptr;
    prepareTarget();
    if (!task.validStroke)
        return;
    // Smooth and sharpen take their rows before each iteration instead (copyPreviousValues).
    if (!smoothOrSharpen)
        cachePreviousValuesAtBegin();

    // The mirror direction starts as guess on every stroke, so decideMirrorSide can fix it at the
    // first stamp.
    mirrorOptions = Transfer::MirrorOptions();
    mirrorOptions.direction = Transfer::guess;
    mirrorOptions.mirrorWeights = task.targetList == nullptr;
    mirrorOptions.mirrorMask = target == PAINT_TARGET_MASK;
    mirrorOptions.mirrorDq = target == PAINT_TARGET_DQ;
}

void BrushHandler::prepareTarget() {
    const unsigned int vertexCount = meshVertexCount();
    const std::int32_t mode = task.settings.mode;
    if (task.targetList != nullptr) {
        // A list only has to cover every mesh vertex, unless it is empty and the mode can start
        // from nothing.
        const SkinLayerWeightList& list = *task.targetList;
        // An empty list can only be painted with replace or add.
        if (!list.isInitialized() && (mode == PAINT_MODE_SCALE || task.smoothOrSharpen))
            task.validStroke = false;
        if (list.isInitialized() && list.getSize() < vertexCount)
            task.validStroke = false;
        return;
    }
    InfluenceWeightsMap& weights = task.layer->influenceWeightList;
    // Smooth and sharpen with an undefined target paint all influences.
    if (task.paintTarget >= 0)
        task.paintedColumn =
            weights.addInfluenceMapping(static_cast<unsigned int>(task.paintTarget));
    // The workers index rows by mesh vertex, so the weights must exist and cover every vertex.
    if (!weights.isInitialized() || weights.getNumVerts() < vertexCount)
        task.validStroke = false;
}

void BrushHandler::cachePreviousValuesAtBegin() {
    // Width is 1 for a list and the layer's influence count for weights; stamp later compares this
    // width to detect relaid columns.
    task.previous.reset(meshVertexCount(), targetWidth(), wholeLayerCopies);
    if (task.targetList != nullptr && !task.targetList->isInitialized()) {
        // All zero marks a list that had no values: listValue then reads 0 as every old value, and
        // applyPaintValuesOnRange copies no rows.
        task.previous.setAllZero();
        return;
    }
    // The sparse copy takes each row when the stroke first touches it (stamp, mirror).
    if (wholeLayerCopies)
        task.previous.copyAll(targetValues());
}

void BrushHandler::clearStrokeCache() {
    StrokeCache& cache = task.strokeCache;
    // Whole mode clears every entry; sparse mode zeroes only the entries recorded in
    // strokeVertices.
    if (wholeLayerCopies) {
        cache.clear();
    } else {
        const std::size_t size = cache.size();
        strokeVertices.forEach([&](unsigned int vertex) {
            // Entries raised before a rebinding to a smaller mesh fall outside the cache and are
            // skipped.
            if (vertex < size) {
                cache.strokeValue[vertex] = 0.0F;
                cache.strokeOpacity[vertex] = 0.0F;
            }
        });
    }
    strokeVertices.clear();
}

void BrushHandler::rememberStampVertices() {
    // Marks the stamp's vertices as raised, so the next clearStrokeCache zeroes their entries.
    stampRange.forEach([&](unsigned int vertex) { strokeVertices.insert(vertex); });
}

void BrushHandler::clearStampRange() {
    stampRange.reset();
}

void BrushHandler::setStampVertex(unsigned int vertex, float value, float opacity) {
    // Vertices outside the bound mesh are ignored.
    if (vertex >= task.strokeCache.size())
        return;
    // set overwrites the entries, whatever an earlier stamp left there.
    task.strokeCache.strokeValue[vertex] = value;
    task.strokeCache.strokeOpacity[vertex] = opacity;
    stampRange.addVertex(vertex);
    strokeVertices.insert(vertex);
}

void BrushHandler::raiseStampVertex(unsigned int vertex, float value, float opacity) {
    if (vertex >= task.strokeCache.size())
        return;
    float& storedValue = task.strokeCache.strokeValue[vertex];
    float& storedOpacity = task.strokeCache.strokeOpacity[vertex];
    // The entries keep the highest value and opacity of the stroke: stamps giving 0.4, then 0.7,
    // then 0.5 leave 0.7.
    storedValue = std::max(storedValue, value);
    storedOpacity = std::max(storedOpacity, opacity);
    // Both setters add the vertex to the stamp range and to the stroke's raised set.
    stampRange.addVertex(vertex);
    strokeVertices.insert(vertex);
}

// The manager is checked before it is asked for the layer by the id saved at beginStroke.
bool BrushHandler::isStrokeValid() const {
    // The layer is compared by address only: it may be gone.
    return task.validStroke && manager != nullptr && task.layer != nullptr &&
           manager->getLayerByID(strokeLayerId) == task.layer;
}

void BrushHandler::stamp() {
    // An invalid stroke or an empty stamp changes nothing, not even the undo data.
    if (!isStrokeValid() || stampRange.empty())
        return;
    // The stroke-start rows were taken with the layer's column layout of then; a layer whose
    // columns were laid out anew since (influences added by another command) cannot be
    // painted from them any more.
    if (task.targetList == nullptr && !task.smoothOrSharpen &&
        task.previous.getWidth() != task.layer->influenceWeightList.getNumInfluences()) {
        // Example: the rows were copied with 4 columns and the layer now has 5. The stroke is
        // marked invalid, and every later stamp of it does nothing.
        task.validStroke = false;
        return;
    }
    SkinLayer& layer = *task.layer;
    // The scope lives until both the stamp and its mirror are written.
    FlushUpdates scope(layer.getManager());
    // Set before the range is applied, which reports it through vertexRangeChanged.
    stampRange.changeType = calcStampChangeType(task.paintTarget);
    applyPaintValuesOnRange();
    if (task.settings.mirror) {
        // The stroke-start rows of the mirror destinations are taken before mirrorLayer overwrites
        // them.
        captureMirrorDestinations();
        Transfer::mirrorLayer(layer, stampRange, task.change, mirrorOptions);
    }
}

void BrushHandler::applyPaintValuesOnRange() {
    VRDL2_ASSERT_TEXT(task.validStroke, "data.validStroke");
    // Rebuilt so the sorted walks below see this stamp's vertices.
    stampRange.rebuildSortedCache();
    // Undo data is saved before any value in the range is written.
    captureUndo();

    const bool sparse = !wholeLayerCopies;
    // In sparse mode, replace, add and scale take the stroke-start row of each vertex this stamp
    // touches for the first time; a vertex touched by an earlier stamp keeps the row copied then.
    // An all-zero previous (an empty list) needs no rows.
    if (!task.smoothOrSharpen && sparse && !task.previous.isAllZero()) {
        const float* values = targetValues();
        const std::size_t width = targetWidth();
        stampRange.forEachSorted([&](unsigned int vertex) {
            task.previous.copyRowIfNew(vertex, values + vertex * width);
        });
    }
    const ApplyPaintValuesTask& data = task;
    // Smooth and sharpen refresh task.previous each iteration, so iteration n + 1 works from the
    // weights that iteration n wrote.
    for (unsigned int iteration = 0; iteration < task.settings.iterations; ++iteration) {
        if (task.smoothOrSharpen)
            copyPreviousValues();
        if (task.targetList != nullptr)
            ParallelVertexRange2::run(ApplyPaintValues::listOperation, stampRange, data);
        else
            ParallelVertexRange2::run(ApplyPaintValues::influenceOperation, stampRange, data);
    }
    // Reported once for the whole range, after all iterations.
    task.layer->vertexRangeChanged(stampRange);
}

void BrushHandler::captureUndo() {
    LayerWeightsChange& change = *task.change;
    if (task.targetList == nullptr) {
        // Influence targets save the weight rows of the range; list targets save their own list.
        change.weights.saveUndoInfo(stampRange);
        return;
    }
    if (task.paintTarget == PAINT_TARGET_MASK)
        change.mask.saveUndoInfo(stampRange);
    else
        change.dqWeights.saveUndoInfo(stampRange);
    // An empty list is created here, filled with zeros, after its undo data was taken; the whole
    // layer is reported as changed, since every entry is new.
    if (!task.targetList->isInitialized()) {
        task.targetList->resize(meshVertexCount(), 0.0F);
        task.layer->wholeLayerChanged(VertexRange::CHANGE_ALL);
    }
}

void BrushHandler::copyPreviousValues() {
    const float* values = targetValues();
    const std::size_t width = targetWidth();
    // The previous iteration's rows are dropped; sparse mode then copies only the rows this
    // iteration reads.
    task.previous.reset(meshVertexCount(), static_cast<unsigned int>(width), wholeLayerCopies);
    if (wholeLayerCopies) {
        task.previous.copyAll(values);
        return;
    }
    // The rows this iteration reads: the stamp's own, and for smoothing their neighbours'.
    const auto copy = [&](unsigned int vertex) {
        task.previous.copyRowIfNew(vertex, values + vertex * width);
    };
    stampRange.forEachSorted(copy);
    const SurfaceNeighbourPointCloud* neighbours = task.neighbours;
    // Only smoothing reads other vertices' rows.
    if (task.settings.mode != PAINT_MODE_SMOOTH || neighbours == nullptr)
        return;
    const std::uint32_t* indices = neighbours->getNeighbourIndices().data();
    stampRange.forEachSorted([&](unsigned int vertex) {
        // Vertices outside the neighbour table have no neighbours to copy.
        if (vertex >= neighbours->getVertexCount())
            return;
        const auto [first, end] = neighbours->getVertexNeighbours(vertex);
        for (std::uint64_t i = first; i < end; ++i)
            copy(indices[i]);
    });
}

namespace {

// The range's vertices that the mirror association knows.
VertexRange knownVertices(const VertexRange& range,
                          const Transfer::VertexTransferAssociations& associations) {
    VertexRange known;
    range.forEach([&](unsigned int vertex) {
        // Associations are indexed by vertex, so vertices at or past their size are left out.
        if (vertex < associations.size())
            known.addVertex(vertex);
    });
    return known;
}

// The manager's vertex mirror association, built when missing; null when there is none.
const Transfer::VertexTransferAssociations* mirrorAssociations(SkinLayerManager& manager) {
    Transfer::LocalMirrorConfiguration& configuration = manager.getMirrorConfiguration();
    configuration.ensureVertexMirrorCache();
    // A mapping that is still uninitialized after the cache is ensured means there is no mirror.
    return configuration.vertexMapping.isInitialized() ? &configuration.vertexMapping : nullptr;
}

} // namespace

void BrushHandler::captureMirrorDestinations() {
    // Smooth and sharpen take their rows afresh before every iteration; whole copies hold
    // every row already.
    if (task.smoothOrSharpen || wholeLayerCopies || task.previous.isAllZero())
        return;
    SkinLayerManager& layerManager = task.layer->getManager();
    // Nothing is captured when the mirror configuration has no influence mapping.
    if (!layerManager.getMirrorConfiguration().influencesMapping.isInitialized())
        return;
    const Transfer::VertexTransferAssociations* associations = mirrorAssociations(layerManager);
    if (associations == nullptr)
        return;
    // The mirror writes the counterparts of the stamp: their stroke-start rows are taken
    // before it does, as a later stamp on them computes from those.
    VertexRange destinations;
    // Only the stamp vertices that the association knows are looked up.
    associations->collectDestinations(knownVertices(stampRange, *associations), destinations);
    const float* values = targetValues();
    const std::size_t width = targetWidth();
    const unsigned int vertexCount = meshVertexCount();
    destinations.forEach([&](unsigned int vertex) {
        // Destinations past the mesh are skipped.
        if (vertex < vertexCount)
            task.previous.copyRowIfNew(vertex, values + vertex * width);
    });
}

void BrushHandler::decideMirrorSide(const StampInput& input) {
    // Runs only while the direction is still guess, so the first stamp that gets through fixes it
    // for the rest of the stroke.
    if (!input.decideMirrorSide || !task.validStroke || !task.settings.mirror ||
        mirrorOptions.direction != Transfer::guess || stampRange.empty())
        return;
    const Transfer::VertexTransferAssociations* associations = mirrorAssociations(*manager);
    if (associations == nullptr)
        return;
    // Only vertices that the association knows count toward deciding the side.
    const VertexRange known = knownVertices(stampRange, *associations);
    if (known.empty())
        return;
    // A stamp on the positive side mirrors from positive to negative; otherwise it mirrors the
    // other way.
    mirrorOptions.direction = Transfer::isRangeOnPositiveSide(known, *associations)
                                  ? Transfer::positiveToNegative
                                  : Transfer::negativeToPositive;
}

unsigned int BrushHandler::meshVertexCount() const {
    // The stroke cache is sized at startTool, so this is the bound mesh's vertex count.
    return static_cast<unsigned int>(task.strokeCache.size());
}

// The row of vertex v begins at v times targetWidth in this array.
const float* BrushHandler::targetValues() const {
    if (task.targetList != nullptr)
        return task.targetList->getWeights();
    return task.layer->influenceWeightList.getVertWeights();
}

unsigned int BrushHandler::targetWidth() const {
    // A list holds one value per vertex; a weights row holds every influence column, mapped or
    // not.
    return task.targetList != nullptr ? 1U : task.layer->influenceWeightList.getNumInfluences();
}
