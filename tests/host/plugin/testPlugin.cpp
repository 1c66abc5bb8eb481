// A plug-in for the loader tests: one undoable command that counts its doIt/undoIt/redoIt
// calls in a result, one node type, a context command with its tool command, and a shape drawn
// by a geometry override (a triangle with vertex colours and its edges). Built a second time
// with VRDL2_TEST_PLUGIN_FAILS, its initializePlugin fails after registering the command.

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>
#include <maya/MHWGeometry.h>
#include <maya/MPxCommand.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxGeometryOverride.h>
#include <maya/MPxNode.h>
#include <maya/MPxSurfaceShape.h>
#include <maya/MPxSurfaceShapeUI.h>
#include <maya/MPxToolCommand.h>
#include <maya/MShaderManager.h>
#include <maya/MTypeId.h>

namespace {

// Counts undoIt calls since the library was loaded, and nothing resets it. doIt reports it as its
// result, so a test can see whether an undo reached the command.
int undoCalls = 0;

// Every instance shares the counter above; redoIt neither re-runs doIt nor touches the counter.
class CountingCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        // Any argument at all is refused with kInvalidParameter before the result is set.
        if (args.length() > 0)
            return MStatus(MS::kInvalidParameter, "testPluginCommand takes no arguments");
        setResult(undoCalls);
        return MS::kSuccess;
    }
    MStatus undoIt() override {
        ++undoCalls;
        return MS::kSuccess;
    }
    MStatus redoIt() override { return MS::kSuccess; }
    // Returning true lets the host keep the command for undo, which is the only way undoIt gets
    // called.
    bool isUndoable() const override { return true; }
};

// A plain node with no attributes; registerNode gives it an initialize that adds nothing.
class TestNode : public MPxNode {};

class TestContext : public MPxContext {
public:
    MString stringClassName() const override { return "testPluginContext"; }
};

class TestContextCommand : public MPxContextCommand {
public:
    // Each call hands the host a new context, whose class name is testPluginContext.
    MPxContext* makeObj() override { return new TestContext; }
};

class TestTool : public MPxToolCommand {
public:
    MStatus doIt(const MArgList&) override { return MS::kSuccess; }
};

const MTypeId kTestNodeId(0x7e57);
const MTypeId kTestShapeId(0x7e58);
// The drawdb/geometry/ prefix makes Viewport 2.0 look for a geometry override registered under
// this same classification, which ties TestShape to TestShapeOverride.
const char* const kShapeClassification = "drawdb/geometry/testPluginShape";
const char* const kShapeRegistrant = "testPluginShapeOverride";

class TestShape : public MPxSurfaceShape {};

using MHWRender::MGeometry;
using MHWRender::MRenderItem;

// Items made on first use, buffers filled when the items are new.
class TestShapeOverride : public MHWRender::MPxGeometryOverride {
public:
    explicit TestShapeOverride(const MObject& shape) : MPxGeometryOverride(shape) {}
    void updateDG() override {}
    void updateRenderItems(const MDagPath&, MHWRender::MRenderItemList& list) override {
        // The host keeps the list between updates, so items are built only on the first call;
        // later calls leave them as they are.
        if (list.length() > 0)
            return;
        const MHWRender::MShaderManager* shaders =
            MHWRender::MRenderer::theRenderer()->getShaderManager();
        // Faces are a material item drawn with the stock per-vertex colour shader, so the colour
        // streams filled in populateGeometry show on them.
        MRenderItem* faces =
            MRenderItem::Create("faces", MRenderItem::MaterialSceneItem, MGeometry::kTriangles);
        MHWRender::MShaderInstance* perVertex =
            shaders->getStockShader(MHWRender::MShaderManager::k3dCPVSolidShader);
        faces->setShader(perVertex);
        shaders->releaseShader(perVertex);
        list.append(faces);
        MRenderItem* edges =
            MRenderItem::Create("edges", MRenderItem::NonMaterialSceneItem, MGeometry::kLines);
        MHWRender::MShaderInstance* solid =
            shaders->getStockShader(MHWRender::MShaderManager::k3dSolidShader);
        const float white[4] = {1.0F, 1.0F, 1.0F, 1.0F};
        solid->setParameter("solidColor", white);
        edges->setShader(solid);
        shaders->releaseShader(solid);
        // Gives the edges the depth priority of dormant wireframes, so they draw over the faces
        // they lie on.
        edges->setDepthPriority(MRenderItem::sDormantWireDepthPriority);
        list.append(edges);
    }
    void populateGeometry(const MHWRender::MGeometryRequirements& requirements,
                          const MHWRender::MRenderItemList& items, MGeometry& data) override {
        const MHWRender::MVertexBufferDescriptorList& streams = requirements.vertexRequirements();
        // Fills one vertex buffer per stream the renderer asks for, each holding the triangle's 3
        // vertices. Positions take 9 floats (3 per vertex); any other stream takes 12 (4 per
        // vertex, as for an RGBA colour).
        for (int i = 0; i < streams.length(); ++i) {
            MHWRender::MVertexBufferDescriptor descriptor;
            streams.getDescriptor(i, descriptor);
            const bool positions = descriptor.semantic() == MGeometry::kPosition;
            const float values[2][12] = {{0, 0, 0, 1, 0, 0, 0, 1, 0},
                                         {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1}};
            MHWRender::MVertexBuffer* buffer = data.createVertexBuffer(descriptor);
            // acquire(3, true) asks for write-only room for 3 vertices; commit hands the filled
            // memory back.
            float* out = static_cast<float*>(buffer->acquire(3, true));
            for (int k = 0; k < (positions ? 9 : 12); ++k)
                out[k] = values[positions ? 0 : 1][k];
            buffer->commit(out);
        }
        // Each render item gets its own index buffer. The edge item gets 6 indices making the
        // pairs 0-1, 1-2 and 2-0; the face item gets 0, 1, 2 for the single triangle.
        for (int i = 0; i < items.length(); ++i) {
            const bool lines = items.itemAt(i)->primitive() == MGeometry::kLines;
            const unsigned int indices[6] = {0, 1, 1, 2, 2, 0};
            MHWRender::MIndexBuffer* buffer = data.createIndexBuffer(MGeometry::kUnsignedInt32);
            auto* out = static_cast<unsigned int*>(buffer->acquire(lines ? 6 : 3, true));
            for (unsigned int k = 0; k < (lines ? 6U : 3U); ++k)
                out[k] = lines ? indices[k] : k;
            buffer->commit(out);
            items.itemAt(i)->associateWithIndexBuffer(buffer);
        }
    }
    void cleanUp() override {}
};

// The draw registry calls this creator per shape instance. Only the build without
// VRDL2_TEST_PLUGIN_FAILS registers it, so the other build never refers to it.
[[maybe_unused]] MHWRender::MPxGeometryOverride* makeShapeOverride(const MObject& shape) {
    return new TestShapeOverride(shape);
}

} // namespace

// Registers in a fixed order and returns the first failing status, leaving whatever was registered
// before it in place.
extern "C" MStatus initializePlugin(MObject object) {
    MFnPlugin plugin(object, "tests", "1.2.3");
    MStatus status =
        plugin.registerCommand("testPluginCommand", []() -> void* { return new CountingCommand; });
    if (!status)
        return status;
#ifdef VRDL2_TEST_PLUGIN_FAILS
    // In the failing build, initialization ends here: testPluginCommand is registered and nothing
    // else is.
    return MStatus(MS::kFailure, "registration failed on purpose");
#else
    // Ties the context command testPluginCtx to its tool command testPluginTool; both creators
    // make a new object per call.
    status = plugin.registerContextCommand(
        "testPluginCtx", []() -> void* { return new TestContextCommand; }, "testPluginTool",
        []() -> void* { return new TestTool; });
    if (!status)
        return status;
    status = plugin.registerNode(
        "testPluginNode", kTestNodeId, []() -> void* { return new TestNode; },
        []() { return MStatus(MS::kSuccess); });
    if (!status)
        return status;
    // The same classification string goes to registerShape and to the override creator below, so
    // the two match.
    const MString classification(kShapeClassification);
    status = plugin.registerShape(
        "testPluginShape", kTestShapeId, []() -> void* { return new TestShape; },
        []() { return MStatus(MS::kSuccess); }, []() -> void* { return new MPxSurfaceShapeUI; },
        &classification);
    if (!status)
        return status;
    // Its status is the plug-in's result, so a failed override registration fails the whole load.
    return MHWRender::MDrawRegistry::registerGeometryOverrideCreator(
        kShapeClassification, kShapeRegistrant, makeShapeOverride);
#endif
}

// Undoes initializePlugin in reverse order, stopping at the first failure. The failing build
// registered only the command, so that build deregisters only the command.
extern "C" MStatus uninitializePlugin(MObject object) {
    MFnPlugin plugin(object);
#ifndef VRDL2_TEST_PLUGIN_FAILS
    MStatus status = MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(
        kShapeClassification, kShapeRegistrant);
    // Each step runs only while every earlier one succeeded; the shape is deregistered by its type
    // id, like a node.
    if (status)
        status = plugin.deregisterNode(kTestShapeId);
    if (status)
        status = plugin.deregisterNode(kTestNodeId);
    if (status)
        status = plugin.deregisterContextCommand("testPluginCtx", "testPluginTool");
    if (!status)
        return status;
#endif
    // Reached in both builds once the other steps succeeded; its status is the result.
    return plugin.deregisterCommand("testPluginCommand");
}
