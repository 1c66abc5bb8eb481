#pragma once

// A plug-in shape and its geometry override for the view's shape tests. The override logs
// every call the view makes (one line each, in order) and fills a triangle: positions
// (-1, -1, 0), (1, -1, 0), (0, 1, 0) times the shape's "size", one colour per vertex, an
// "edges" line item (stock shader 10) and a "faces" triangle item (stock shader 18).

#include <maya/MColor.h>
#include <maya/MFnPlugin.h>
#include <maya/MObject.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MPxSurfaceShapeUI.h>

#include <string>
#include <vector>

namespace view_shape_test {

extern const char* const kClassification;
extern const char* const kRegistrant;

// What the override does, set by each test.
struct Knobs {
    enum class Fill { kEverything, kPositionsOnly, kNothing };
    bool streamDirty = false;
    bool uiDrawables = true;
    bool itemsEnabled = true;
    Fill fill = Fill::kEverything;
    MColor colours[3] = {MColor(1, 0, 0, 1), MColor(0, 1, 0, 1), MColor(0, 0, 1, 1)};
};

Knobs& knobs();
std::vector<std::string>& calls();
int& overridesMade();
int& overridesDeleted();
// The requirements the last populateGeometry call got, as "semantic type dimension".
std::vector<std::string>& lastRequirements();

class TestShape : public MPxSurfaceShape {
public:
    static MObject size;
    static MObject output;
    static void* creator() { return new TestShape; }
    static void* uiCreator() { return new MPxSurfaceShapeUI; }
    static MStatus initialize();
    MStatus compute(const MPlug& plug, MDataBlock& data) override;
    MStatus preEvaluation(const MDGContext& context, const MEvaluationNode& node) override;
};

MHWRender::MPxGeometryOverride* makeOverride(const MObject& shape);

// Registers the shape type and the override creator on a plug-in object of its own.
void registerTypes(MFnPlugin& plugin);
void deregisterTypes(MFnPlugin& plugin);

} // namespace view_shape_test
