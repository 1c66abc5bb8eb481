#pragma once

// The display shape's answers to selection in the view: it is a display of the painted mesh,
// not something to pick, so nothing of it is ever selected and it draws no vertices.

#include <maya/MPxSurfaceShapeUI.h>

class MeshDisplayNodeUI : public MPxSurfaceShapeUI {
public:
    static void* creator();

    bool select(MSelectInfo& selectInfo, MSelectionList& selectionList,
                MPointArray& worldSpaceSelectPts) const override;
    bool selectVertices(MSelectInfo& selectInfo, MSelectionList& selectionList,
                        MPointArray& worldSpaceSelectPts) const override;
    void drawVertices(const MDrawRequest& request, M3dView& view) const override;
};
