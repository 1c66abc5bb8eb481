/*
 * A test shape node and its Viewport 2.0 geometry override, used to watch how the host drives a
 * custom shape. Tests steer the override through knobs() and read back the calls() log, the counts
 * of overrides made and deleted, and the vertex requirements last seen. The shape's size attribute
 * drives output, and the override reads both in updateDG before the draw calls that follow it.
 * registerTypes links the shape's classification to makeOverride, and deregisterTypes undoes both.
 */
#include "viewShapeTestTypes.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MDrawRegistry.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MHWGeometryUtilities.h>
#include <maya/MPlug.h>
#include <maya/MShaderManager.h>
#include <maya/MTypeId.h>
#include <maya/MViewport2Renderer.h>

namespace view_shape_test {

// The same classification string is given to registerShape and to the override creator; that
// shared string is what pairs the shape with TestOverride.
const char* const kClassification = "drawdb/geometry/testDisplayShape";
// The registrant name has to match between registering and deregistering the override creator.
const char* const kRegistrant = "testDisplayShapeOverride";

namespace {

// The node type id must be the same value in registerShape and deregisterNode.
const MTypeId kShapeId(0x7e5a);

using MHWRender::MGeometry;
using MHWRender::MRenderItem;

} // namespace

// Function-local statics: one instance per process, built on first use and shared by the tests and
// every override, so a test can set the knobs before anything is drawn.
Knobs& knobs() {
    static Knobs values;
    return values;
}

std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

// Together with overridesDeleted, this gives how many overrides are alive: made minus deleted.
int& overridesMade() {
    static int count = 0;
    return count;
}

int& overridesDeleted() {
    static int count = 0;
    return count;
}

// One entry per vertex stream asked of the last populateGeometry, written as "semantic dataType
// dimension" in numbers; each call replaces the list.
std::vector<std::string>& lastRequirements() {
    static std::vector<std::string> requirements;
    return requirements;
}

MObject TestShape::size;
MObject TestShape::output;

// output is not writable and depends on size, so changing size marks output dirty and the next
// read of output runs compute.
MStatus TestShape::initialize() {
    MFnNumericAttribute numeric;
    size = numeric.create("size", "sz", MFnNumericData::kDouble, 1.0);
    output = numeric.create("output", "out", MFnNumericData::kInt, 0);
    numeric.setWritable(false);
    MPxNode::addAttribute(size);
    MPxNode::addAttribute(output);
    return MPxNode::attributeAffects(size, output);
}

// Plugs other than output answer kUnknownParameter. output is size cut to an int, so 2.7 gives 2.
MStatus TestShape::compute(const MPlug& plug, MDataBlock& data) {
    if (plug != output)
        return MS::kUnknownParameter;
    calls().push_back("compute");
    data.outputValue(output).set(static_cast<int>(data.inputValue(size).asDouble()));
    data.setClean(plug);
    return MS::kSuccess;
}

// Logs which kind of context is evaluating and marks the shape's geometry draw-dirty, so the
// override updates after evaluation.
MStatus TestShape::preEvaluation(const MDGContext& context, const MEvaluationNode& node) {
    calls().push_back(context.isNormal() ? "preEvaluation normal" : "preEvaluation other");
    MHWRender::MRenderer::setGeometryDrawDirty(node.dependencyNode(), true);
    return MS::kSuccess;
}

namespace {

class TestOverride : public MHWRender::MPxGeometryOverride {
public:
    explicit TestOverride(const MObject& shape) : MPxGeometryOverride(shape) { ++overridesMade(); }
    ~TestOverride() override { ++overridesDeleted(); }

    MHWRender::DrawAPI supportedDrawAPIs() const override { return MHWRender::kAllDevices; }

    // Keeps size as scale for fillPositions. Reading output pulls compute when it is dirty, so
    // "compute" can follow "updateDG" in the log.
    void updateDG() override {
        calls().push_back("updateDG");
        scale = MPlug(shapeObject(), TestShape::size).asDouble();
        MPlug(shapeObject(), TestShape::output).asInt();
    }

    bool isStreamDirty(const MHWRender::MVertexBufferDescriptor& descriptor) override {
        calls().push_back("isStreamDirty " + descriptor.name().str());
        return knobs().streamDirty;
    }

    // Each item is created only when no item of its name is in the list yet, so repeated calls
    // keep the same items. Depth priority is chosen again on every call from the display status,
    // and every item is enabled or disabled by knobs().itemsEnabled.
    void updateRenderItems(const MDagPath& path, MHWRender::MRenderItemList& list) override {
        calls().push_back("updateRenderItems");
        const MHWRender::MShaderManager* shaders =
            MHWRender::MRenderer::theRenderer()->getShaderManager();
        if (list.indexOf("edges") < 0) {
            MRenderItem* edges =
                MRenderItem::Create("edges", MRenderItem::NonMaterialSceneItem, MGeometry::kLines);
            edges->setDrawMode(MGeometry::kAll);
            MHWRender::MShaderInstance* shader =
                shaders->getStockShader(MHWRender::MShaderManager::k3dSolidShader);
            const float colour[4] = {1.0F, 0.5F, 0.0F, 1.0F};
            const float width[2] = {2.0F, 2.0F};
            shader->setParameter("solidColor", colour);
            shader->setParameter("lineWidth", width);
            edges->setShader(shader);
            shaders->releaseShader(shader);
            list.append(edges);
        }
        if (list.indexOf("faces") < 0) {
            MRenderItem* faces =
                MRenderItem::Create("faces", MRenderItem::MaterialSceneItem, MGeometry::kTriangles);
            // The faces draw only in shaded and textured modes, while the edges draw in every
            // mode.
            faces->setDrawMode(
                static_cast<MGeometry::DrawMode>(MGeometry::kShaded | MGeometry::kTextured));
            MHWRender::MShaderInstance* shader =
                shaders->getStockShader(MHWRender::MShaderManager::k3dCPVSolidShader);
            shader->setIsTransparent(false);
            faces->setShader(shader);
            shaders->releaseShader(shader);
            list.append(faces);
        }
        const bool active = MHWRender::MGeometryUtilities::displayStatus(path) ==
                            MHWRender::MGeometryUtilities::kActive;
        list.itemAt(list.indexOf("edges"))
            ->setDepthPriority(active ? MRenderItem::sActiveWireDepthPriority
                                      : MRenderItem::sDormantWireDepthPriority);
        for (int i = 0; i < list.length(); ++i)
            list.itemAt(i)->enable(knobs().itemsEnabled);
    }

    // Every requested stream is recorded, even under Fill::kNothing, which fills nothing.
    // Positions are filled under any other fill. Colours and index buffers are filled only under
    // kEverything.
    void populateGeometry(const MHWRender::MGeometryRequirements& requirements,
                          const MHWRender::MRenderItemList& items,
                          MHWRender::MGeometry& data) override {
        calls().push_back("populateGeometry");
        lastRequirements().clear();
        const MHWRender::MVertexBufferDescriptorList& streams = requirements.vertexRequirements();
        for (int i = 0; i < streams.length(); ++i) {
            MHWRender::MVertexBufferDescriptor descriptor;
            streams.getDescriptor(i, descriptor);
            lastRequirements().push_back(std::to_string(descriptor.semantic()) + " " +
                                         std::to_string(descriptor.dataType()) + " " +
                                         std::to_string(descriptor.dimension()));
            if (knobs().fill == Knobs::Fill::kNothing)
                continue;
            if (descriptor.semantic() == MGeometry::kPosition)
                fillPositions(*data.createVertexBuffer(descriptor));
            else if (descriptor.semantic() == MGeometry::kColor &&
                     knobs().fill == Knobs::Fill::kEverything)
                fillColours(*data.createVertexBuffer(descriptor));
        }
        if (knobs().fill != Knobs::Fill::kEverything)
            return;
        // Each item gets its own index buffer. Line items get 6 indices tracing the edges 0-1,
        // 1-2, 2-0; triangle items get 0, 1, 2.
        for (int i = 0; i < items.length(); ++i) {
            const MRenderItem* item = items.itemAt(i);
            MHWRender::MIndexBuffer* indices = data.createIndexBuffer(MGeometry::kUnsignedInt32);
            const bool lines = item->primitive() == MGeometry::kLines;
            const unsigned int count = lines ? 6 : 3;
            auto* out = static_cast<unsigned int*>(indices->acquire(count, true));
            const unsigned int edges[6] = {0, 1, 1, 2, 2, 0};
            for (unsigned int k = 0; k < count; ++k)
                out[k] = lines ? edges[k] : k;
            indices->commit(out);
            item->associateWithIndexBuffer(indices);
        }
    }

    void cleanUp() override {}
    bool hasUIDrawables() const override { return knobs().uiDrawables; }

    void addUIDrawables(const MDagPath& path, MHWRender::MUIDrawManager& drawManager,
                        const MHWRender::MFrameContext&) override {
        calls().push_back("addUIDrawables " + path.partialPathName().str());
        drawManager.beginDrawable();
        drawManager.text2d(MPoint(10, 20), "help");
        drawManager.endDrawable();
    }

private:
    // Three vertices of 3 floats each. With scale 2 the corners become (-2, -2, 0), (2, -2, 0) and
    // (0, 2, 0).
    void fillPositions(MHWRender::MVertexBuffer& buffer) const {
        auto* out = static_cast<float*>(buffer.acquire(3, true));
        const float corners[9] = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
        for (int k = 0; k < 9; ++k)
            out[k] = static_cast<float>(scale) * corners[k];
        buffer.commit(out);
    }
    // Three vertices of 4 floats each, written as r, g, b, a from knobs().colours[0] to [2].
    static void fillColours(MHWRender::MVertexBuffer& buffer) {
        auto* out = static_cast<float*>(buffer.acquire(3, true));
        for (int v = 0; v < 3; ++v) {
            const MColor& c = knobs().colours[v];
            out[4 * v] = c.r;
            out[4 * v + 1] = c.g;
            out[4 * v + 2] = c.b;
            out[4 * v + 3] = c.a;
        }
        buffer.commit(out);
    }

    // Stays 1 until the first updateDG reads size.
    double scale = 1.0;
};

} // namespace

// Each override made is counted by its constructor, and each one deleted by its destructor.
MHWRender::MPxGeometryOverride* makeOverride(const MObject& shape) {
    return new TestOverride(shape);
}

// The shape is registered with its classification, and the override creator with that same
// classification.
void registerTypes(MFnPlugin& plugin) {
    const MString classification(kClassification);
    plugin.registerShape("testDisplayShape", kShapeId, TestShape::creator, TestShape::initialize,
                         TestShape::uiCreator, &classification);
    MHWRender::MDrawRegistry::registerGeometryOverrideCreator(kClassification, kRegistrant,
                                                              makeOverride);
}

// The override creator is removed first and the node type after it, the reverse of registerTypes.
void deregisterTypes(MFnPlugin& plugin) {
    MHWRender::MDrawRegistry::deregisterGeometryOverrideCreator(kClassification, kRegistrant);
    plugin.deregisterNode(kShapeId);
}

} // namespace view_shape_test
