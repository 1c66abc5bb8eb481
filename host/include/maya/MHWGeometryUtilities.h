#pragma once

#include <maya/MDagPath.h>
#include <maya/MStatus.h>

namespace MHWRender {

class MGeometryUtilities {
public:
    enum DisplayStatus {
        kActive = 0,
        kLive,
        kDormant,
        kInvisible,
        kHilite,
        kTemplate,
        kActiveTemplate,
        kActiveComponent,
        kLead,
        kIntermediateObject,
        kActiveAffected,
        kNoStatus,
    };

    // kActive when the shape or its transform is in the active selection list, else kDormant.
    static DisplayStatus displayStatus(const MDagPath& path, MStatus* status = nullptr);
};

} // namespace MHWRender
