#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

namespace MHWRender {

class MPxGeometryOverride;

// Which drawing code serves which draw classification. A node type registered with a
// classification "drawdb/geometry/..." is drawn by the geometry override whose creator is
// registered under the same classification.
class MDrawRegistry {
public:
    typedef MPxGeometryOverride* (*GeometryOverrideCreator)(const MObject& obj);

    // kFailure when the classification already has a creator or the creator is null.
    static MStatus registerGeometryOverrideCreator(const MString& drawDbClassification,
                                                   const MString& registrantId,
                                                   GeometryOverrideCreator creator);
    // kFailure when no creator is registered under that classification and registrant. The
    // overrides made by the creator are deleted.
    static MStatus deregisterGeometryOverrideCreator(const MString& drawDbClassification,
                                                     const MString& registrantId);
};

} // namespace MHWRender
