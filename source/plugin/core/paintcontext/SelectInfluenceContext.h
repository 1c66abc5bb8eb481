#pragma once

// The influence picker of the paint tool. Candidates under the mouse are ranked in two groups:
// influences whose current pivot lies in a small cone around the mouse ray (nearest to its
// axis first), then influences carrying weight on the current layer at the mesh point under
// the mouse (heaviest first). While sampling is on, moving the mouse makes the first candidate
// the layer's paint target and each click moves on to the next one. The picker also keeps the
// host's highlight on the influence being painted.

#include "core/SkinClusterInfo.h"
#include "core/paintcontext/DrawInfluences.h"
#include "core/paintcontext/MouseInfo.h"
#include "core/paintcontext/VectorMath.h"

#include <cstdint>
#include <vector>

class SkinLayer;
class SkinLayerManager;

class SelectInfluenceContext : public DrawInfluences {
public:
    // Radius of the pick circle (and the drawn dots), in pixels.
    static constexpr double PICK_RADIUS = 10.0;

    void managerChanged(SkinLayerManager* newManager);
    // Sampling was switched on: pivots are read again, since the rig may have moved.
    void startSampling();
    void mouseMoved(const MouseInfo& info);
    void mouseClicked();
    // Makes the best candidate under the mouse the current layer's paint target.
    void sampleCurrentInfluence();
    // The current layer's paint target changed: announce and highlight its influence.
    void currentPaintTargetChanged();
    void updateScreen(const MouseInfo& info, MHWRender::MUIDrawManager& drawManager,
                      const MHWRender::MFrameContext& frameContext);

    // Recomputes the ranked candidates from the latest mouse info.
    void calcPriorityQueue();

    bool isSamplingActive() const { return samplingActive; }
    void setSamplingActive(bool active) { samplingActive = active; }
    const std::vector<std::uint32_t>& getCandidates() const { return candidates; }
    const std::vector<SkinClusterInfo::Influence>& getInfluences() const { return influences; }
    std::int32_t getRememberedCandidate() const { return rememberedCandidate; }

private:
    SkinLayer* currentLayer() const;
    void setCurrentInfluence();
    void addNearestJointsToPriorityQueue();
    void addSurfaceHitsToPriorityQueue();
    const SkinClusterInfo::Influence* getInflByIndex(std::int32_t logical) const;

    MouseInfo mouseInfo;
    VectorMath::ConicalFrustum pickFrustum;
    SkinLayerManager* manager = nullptr;
    std::vector<SkinClusterInfo::Influence> influences;
    std::vector<std::uint32_t> candidates;
    std::uint64_t candidatePosition = 0;
    bool samplingActive = false;
    std::int32_t rememberedCandidate = -1;
    double pickRadius = PICK_RADIUS;
};
