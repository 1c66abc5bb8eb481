#pragma once

// How the influence picker shows itself: a dot per influence at its current pivot (the chosen
// one green, joined to the mouse by a dashed line), the mouse marker, and an in-view message
// naming the influence that became the paint target.

#include "core/SkinClusterInfo.h"
#include "core/paintcontext/MouseInfo.h"

#include <maya/MFrameContext.h>
#include <maya/MString.h>
#include <maya/MUIDrawManager.h>

#include <cstdint>
#include <vector>

class DrawInfluences {
public:
    // Announces the influence (null: nothing) and remembers it.
    void setCurrentInfluence(const SkinClusterInfo::Influence* influence);
    const SkinClusterInfo::Influence* getCurrentInfluence() const { return currentInfluence; }

    // Runs the host's in-view message "Selected influence: NAME".
    static void displayOnscreenInfo(const MString& name);
    // The partial DAG path name of a DAG influence, else its stored name.
    static MString influenceName(const SkinClusterInfo::Influence& influence);

    // The influences' dots, the chosen one (logical index, -1 for none) highlighted, and the
    // mouse marker. pickRadius is the dots' outer radius in pixels.
    static void drawScreen(const MouseInfo& mouse,
                           const std::vector<SkinClusterInfo::Influence>& influences,
                           std::int32_t chosen, double pickRadius,
                           MHWRender::MUIDrawManager& drawManager,
                           const MHWRender::MFrameContext& frameContext);

private:
    // Points into the picker's influence list; refreshed whenever that list is rebuilt.
    const SkinClusterInfo::Influence* currentInfluence = nullptr;

protected:
    void forgetCurrentInfluence() { currentInfluence = nullptr; }
};
