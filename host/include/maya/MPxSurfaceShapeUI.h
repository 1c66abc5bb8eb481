#pragma once

#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

class M3dView;

// What the host asks of a shape when the user selects in the view. This host never calls it:
// its view selects nothing by clicking.
class MSelectInfo {};
class MDrawRequest {};

class MPxSurfaceShapeUI {
public:
    MPxSurfaceShapeUI() = default;
    virtual ~MPxSurfaceShapeUI() = default;
    MPxSurfaceShapeUI(const MPxSurfaceShapeUI&) = delete;
    MPxSurfaceShapeUI& operator=(const MPxSurfaceShapeUI&) = delete;

    virtual bool select(MSelectInfo& selectInfo, MSelectionList& selectionList,
                        MPointArray& worldSpaceSelectPts) const;
    virtual bool selectVertices(MSelectInfo& selectInfo, MSelectionList& selectionList,
                                MPointArray& worldSpaceSelectPts) const;
    virtual void drawVertices(const MDrawRequest& request, M3dView& view) const;
};
