/*
 * Picks the influence to paint from what lies under the mouse. managerChanged loads the mesh's
 * influences and clears all picking state. startSampling refreshes their pivots. Each mouse move
 * rebuilds the pick cone and, while sampling, the ranked candidates and the layer's target. Clicks
 * step through the same candidates, and rememberedCandidate keeps setCurrentInfluence from
 * rewriting a target that is already set. currentPaintTargetChanged then moves the host highlight
 * to the new target.
 */
#include "core/paintcontext/SelectInfluenceContext.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerManager.h"

#include <maya/MGlobal.h>
#include <maya/MSelectionList.h>

#include <algorithm>
#include <utility>

namespace {

// Weights below this carry nothing worth picking.
constexpr float MIN_SURFACE_WEIGHT = 1e-6F;

using RankedInfluence = std::pair<std::uint32_t, float>;

} // namespace

void SelectInfluenceContext::managerChanged(SkinLayerManager* newManager) {
    manager = newManager;
    // Without a manager the influence list stays empty, so nothing can be ranked or picked.
    influences.clear();
    candidates.clear();
    candidatePosition = 0;
    forgetCurrentInfluence();
    // A logical index of the previous mesh says nothing about this one.
    rememberedCandidate = -1;
    if (manager != nullptr)
        SkinClusterInfo(manager->getSkinCluster()).listInfluences(influences);
}

void SelectInfluenceContext::startSampling() {
    if (manager == nullptr)
        return;
    // Pivots are updated inside the influence list, and the ranking below reads them. The target
    // itself does not change until the next mouse move.
    SkinClusterInfo(manager->getSkinCluster()).updateCurrentPivots(influences);
    calcPriorityQueue();
}

void SelectInfluenceContext::mouseMoved(const MouseInfo& info) {
    mouseInfo = info;
    // The cone is rebuilt even when sampling is off, so a later sampleCurrentInfluence ranks
    // against the latest mouse position.
    pickFrustum = mouseInfo.calcFrustum(static_cast<std::int16_t>(pickRadius));
    // A new mouse position restarts the cycle at the best candidate.
    candidatePosition = 0;
    if (samplingActive && manager != nullptr) {
        calcPriorityQueue();
        setCurrentInfluence();
    }
}

void SelectInfluenceContext::mouseClicked() {
    if (candidates.empty())
        return;
    // Clicks cycle through the list built at the last move and wrap around: with three candidates
    // the position goes 0, 1, 2, 0.
    candidatePosition = (candidatePosition + 1) % candidates.size();
    setCurrentInfluence();
}

void SelectInfluenceContext::sampleCurrentInfluence() {
    SkinLayer* layer = currentLayer();
    if (layer == nullptr)
        return;
    // This works whether or not sampling is on, and it bypasses rememberedCandidate.
    calcPriorityQueue();
    if (!candidates.empty())
        layer->setCurrPaintTarget(static_cast<std::int32_t>(candidates.front()));
}

SkinLayer* SelectInfluenceContext::currentLayer() const {
    return manager == nullptr ? nullptr : manager->getCurrentLayer();
}

void SelectInfluenceContext::setCurrentInfluence() {
    SkinLayer* layer = currentLayer();
    if (layer == nullptr)
        return;
    // With no candidates the choice is -1, which is never written, so the layer keeps its target.
    const std::int32_t chosen =
        candidates.empty() ? -1 : static_cast<std::int32_t>(candidates[candidatePosition]);
    // The layer's target may have been changed by other means since the picker last set it;
    // then the same choice must still become the target.
    if (chosen == rememberedCandidate && (chosen == -1 || layer->getCurrPaintTarget() == chosen))
        return;
    rememberedCandidate = chosen;
    if (chosen != -1)
        layer->setCurrPaintTarget(chosen);
}

void SelectInfluenceContext::calcPriorityQueue() {
    candidates.clear();
    addNearestJointsToPriorityQueue();
    addSurfaceHitsToPriorityQueue();
    // The list may have shrunk since the last click. With 2 candidates, position 3 falls back to
    // 0.
    if (candidatePosition >= candidates.size())
        candidatePosition = 0;
}

void SelectInfluenceContext::addNearestJointsToPriorityQueue() {
    std::vector<RankedInfluence> ranked;
    for (const SkinClusterInfo::Influence& influence : influences) {
        float t = 0.0F;
        // t, which contains() fills in, is the ranking key; candidates are sorted by ascending t.
        if (pickFrustum.contains(VectorMath::vector(influence.currentPivot), t))
            ranked.emplace_back(influence.logicalIndex, t);
    }
    // The stable sort keeps the influence list's order among equal keys.
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedInfluence& a, const RankedInfluence& b) { return a.second < b.second; });
    for (const RankedInfluence& entry : ranked)
        candidates.push_back(entry.first);
}

void SelectInfluenceContext::addSurfaceHitsToPriorityQueue() {
    const SkinLayer* layer = currentLayer();
    if (layer == nullptr || !mouseInfo.hit)
        return;
    const InfluenceWeightsMap& weights = layer->influenceWeightList;
    if (!weights.isInitialized())
        return;
    const std::uint32_t a = mouseInfo.triangle[0];
    const std::uint32_t b = mouseInfo.triangle[1];
    const std::uint32_t c = mouseInfo.triangle[2];
    const unsigned int rows = weights.getNumVerts();
    // The hit comes from the mesh cache; a layer of another vertex count has no row for it.
    if (a >= rows || b >= rows || c >= rows)
        return;
    const float* rowA = weights.getVertWeights(a);
    const float* rowB = weights.getVertWeights(b);
    const float* rowC = weights.getVertWeights(c);
    // u and v belong to the second and third vertices, and the first takes the rest: u 0.2 and v
    // 0.3 give it 0.5.
    const float wa = 1.0F - mouseInfo.u - mouseInfo.v;
    std::vector<RankedInfluence> ranked;
    const unsigned int columns = weights.getNumMappedInfluences();
    for (unsigned int j = 0; j < columns; ++j) {
        // Each column's weight is interpolated across the triangle. For example, rows 0.4, 1.0 and
        // 0 with the weights above give 0.2 + 0.2 + 0 = 0.4.
        const float w = rowA[j] * wa + rowB[j] * mouseInfo.u + rowC[j] * mouseInfo.v;
        if (w > MIN_SURFACE_WEIGHT)
            ranked.emplace_back(weights.inflPhysicalToLogical[j], w);
    }
    // The heaviest comes first, and equal weights keep column order.
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const RankedInfluence& x, const RankedInfluence& y) { return x.second > y.second; });
    for (const RankedInfluence& entry : ranked)
        candidates.push_back(entry.first);
}

const SkinClusterInfo::Influence*
SelectInfluenceContext::getInflByIndex(std::int32_t logical) const {
    // A linear search that returns the first influence with that logical index, or null when none
    // has it.
    for (const SkinClusterInfo::Influence& influence : influences)
        if (static_cast<std::int64_t>(influence.logicalIndex) == logical)
            return &influence;
    return nullptr;
}

void SelectInfluenceContext::currentPaintTargetChanged() {
    // The list starts empty, so when the target is not a known influence the host highlight is
    // cleared.
    MSelectionList highlight;
    const SkinLayer* layer = currentLayer();
    if (layer != nullptr && layer->currTargetIsInfluence()) {
        if (const SkinClusterInfo::Influence* influence =
                getInflByIndex(layer->getCurrPaintTarget())) {
            DrawInfluences::setCurrentInfluence(influence);
            // An influence without a valid path is still announced but gets no highlight.
            if (influence->path.isValid())
                highlight.add(influence->path);
        }
    }
    MGlobal::setHiliteList(highlight);
}

void SelectInfluenceContext::updateScreen(const MouseInfo& info,
                                          MHWRender::MUIDrawManager& drawManager,
                                          const MHWRender::MFrameContext& frameContext) {
    // The remembered candidate is passed in so the drawing can mark the last pick.
    drawScreen(info, influences, rememberedCandidate, pickRadius, drawManager, frameContext);
}
