/*
 * Draws the influence picker in screen space and names the picked influence in an in-view message.
 * drawScreen uses two drawables: the first holds the influence dots, each a white outline under a
 * smaller coloured fill, and the second holds the red mouse marker. setCurrentInfluence stores the
 * pointer and, when it is non-null, builds the message from influenceName and runs it as a host
 * command.
 */
#include "core/paintcontext/DrawInfluences.h"

#include <maya/MColor.h>
#include <maya/MGlobal.h>
#include <maya/MHWGeometry.h>
#include <maya/MPoint.h>

namespace {

const MColor CHOSEN_COLOR(0.0F, 1.0F, 0.0F, 1.0F);
const MColor OTHER_COLOR(0.0F, 0.016F, 0.376F, 1.0F);
const MColor OUTLINE_COLOR(1.0F, 1.0F, 1.0F, 1.0F);
const MColor MOUSE_COLOR(1.0F, 0.0F, 0.0F, 1.0F);

constexpr double MOUSE_DOT_RADIUS = 3.0;
constexpr double MOUSE_CROSS_HALF = 20.0;

// ^1s is the MString::format slot that receives the influence name.
const char* const IN_VIEW_MESSAGE =
    "inViewMessage -msg \"Selected influence: <hl>^1s</hl>\" -position \"midCenterTop\" -dragKill;";

// Window position of the influence's current pivot; false when it is behind the camera.
bool screenPosition(const SkinClusterInfo::Influence& influence,
                    const MHWRender::MFrameContext& frameContext, MPoint& out) {
    double x = 0.0;
    double y = 0.0;
    const MPoint pivot(influence.currentPivot);
    // Influences that worldToViewport cannot map are skipped in both drawing passes.
    if (!frameContext.worldToViewport(pivot, x, y))
        return false;
    out = MPoint(x, y, 0.0);
    return true;
}

} // namespace

void DrawInfluences::setCurrentInfluence(const SkinClusterInfo::Influence* influence) {
    currentInfluence = influence;
    if (influence != nullptr)
        displayOnscreenInfo(influenceName(*influence));
}

MString DrawInfluences::influenceName(const SkinClusterInfo::Influence& influence) {
    // A valid DAG path gives its shortest unique name; otherwise the stored name is used.
    if (influence.path.isValid())
        return influence.path.partialPathName();
    return influence.name;
}

void DrawInfluences::displayOnscreenInfo(const MString& name) {
    MString command;
    command.format(IN_VIEW_MESSAGE, name);
    // A message the user may not see changes nothing; its result is not needed.
    static_cast<void>(MGlobal::executeCommand(command, false, false));
}

void DrawInfluences::drawScreen(const MouseInfo& mouse,
                                const std::vector<SkinClusterInfo::Influence>& influences,
                                std::int32_t chosen, double pickRadius,
                                MHWRender::MUIDrawManager& drawManager,
                                const MHWRender::MFrameContext& frameContext) {
    const MPoint mousePoint = mouse.position.asPoint();

    drawManager.beginDrawable(MHWRender::MUIDrawManager::kAutomatic);
    drawManager.setDepthPriority(MHWRender::MRenderItem::sDormantWireDepthPriority);
    drawManager.setColor(OUTLINE_COLOR);
    MPoint at;
    // All outlines come first so that each fill in the second pass, 2 pixels smaller, leaves a
    // white ring; for example, a pickRadius of 10 draws a white disc of 10 under a fill of 8.
    for (const SkinClusterInfo::Influence& influence : influences)
        if (screenPosition(influence, frameContext, at))
            drawManager.circle2d(at, pickRadius, true);
    for (const SkinClusterInfo::Influence& influence : influences) {
        if (!screenPosition(influence, frameContext, at))
            continue;
        // Widened to 64 bits before comparing with the signed chosen, so a chosen of -1 matches no
        // influence.
        const bool isChosen = static_cast<std::int64_t>(influence.logicalIndex) == chosen;
        drawManager.setColor(isChosen ? CHOSEN_COLOR : OTHER_COLOR);
        drawManager.circle2d(at, pickRadius - 2.0, true);
        if (isChosen) {
            drawManager.setLineStyle(MHWRender::MUIDrawManager::kDashed);
            drawManager.setLineWidth(1.0F);
            drawManager.line2d(at, mousePoint);
            // Restores solid lines so the rest of this drawable is not dashed.
            drawManager.setLineStyle(MHWRender::MUIDrawManager::kSolid);
        }
    }
    drawManager.endDrawable();

    // The mouse marker is a 3-pixel dot with a cross reaching 20 pixels in each direction.
    drawManager.beginDrawable(MHWRender::MUIDrawManager::kAutomatic);
    drawManager.setColor(MOUSE_COLOR);
    drawManager.circle2d(mousePoint, MOUSE_DOT_RADIUS, true);
    drawManager.line2d(MPoint(mousePoint.x - MOUSE_CROSS_HALF, mousePoint.y),
                       MPoint(mousePoint.x + MOUSE_CROSS_HALF, mousePoint.y));
    drawManager.line2d(MPoint(mousePoint.x, mousePoint.y - MOUSE_CROSS_HALF),
                       MPoint(mousePoint.x, mousePoint.y + MOUSE_CROSS_HALF));
    drawManager.endDrawable();
}
