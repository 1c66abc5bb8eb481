/*
 * Drives the mesh display's draw override through real host redraws and checks what it draws. Each
 * redraw is read back as JSON from "viewDraw -q". The fixture connects a one-quad plane to the
 * display shape and gives a fake paint tool a one-layer manager, so each vertex's weights, and so
 * its colour, are known. The JSON checks cover the wireframe and faces render items (indices,
 * shader and state), the position and colour streams, enabling while the tool hides or is absent,
 * the selected-only display, and the help text. DirectFill calls the override's update and fill
 * steps by hand, so tests can compare index buffer pointers across fills.
 */
#include "core/paintcontext/MeshDisplayDrawOverride.h"
#include "core/SkinLayerManager.h"
#include "core/paintcontext/MeshCache.h"
#include "core/paintcontext/MeshDisplayNode.h"

#include "plugin/core/fakePaintTool.h"
#include "plugin/core/layerTestUtils.h"
#include "plugin/core/paintcontext/meshDisplayTest.h"

#include "drawing/GeometryState.h"

#include <maya/MFloatPointArray.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MIntArray.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Indices = std::vector<std::uint32_t>;
using Rows = std::vector<std::vector<double>>;

using layers_test::nodeNamed;
using layers_test::run;

// The triangles and edges of a mesh shape, in the host's order.
MeshTopology topologyOf(const char* shape) {
    // Flattens the shape as the cache does: getTriangles' flat vertex list (three ids per
    // triangle) and each edge's two ends in edge-index order. The returned statuses are not
    // checked.
    MFnMesh mesh(nodeNamed(shape));
    MeshTopology topology;
    MIntArray counts;
    MIntArray vertices;
    // The per-polygon counts are read but not used; only the flat vertex list matters here.
    mesh.getTriangles(counts, vertices);
    for (unsigned int i = 0; i < vertices.length(); ++i)
        topology.triangles.push_back(static_cast<std::uint32_t>(vertices[i]));
    for (int e = 0; e < mesh.numEdges(); ++e) {
        int2 ends;
        mesh.getEdgeVertices(e, ends);
        topology.edges.push_back(static_cast<std::uint32_t>(ends[0]));
        topology.edges.push_back(static_cast<std::uint32_t>(ends[1]));
    }
    return topology;
}

// x, y, z of every point of a mesh shape.
Rows positionsOf(const char* shape) {
    // Float points are widened into rows of doubles, so they compare directly with the JSON
    // position stream.
    MFloatPointArray points;
    MFnMesh(nodeNamed(shape)).getPoints(points);
    Rows positions;
    for (unsigned int v = 0; v < points.length(); ++v)
        positions.push_back({points[v].x, points[v].y, points[v].z});
    return positions;
}

// Gives an empty list when "indices" is not an array, for instance when the description has it
// null. A test that must tell null from empty checks IsArray itself.
Indices indicesOf(const rapidjson::Value& item) {
    Indices indices;
    if (!item["indices"].IsArray())
        return indices;
    for (const auto& index : item["indices"].GetArray())
        indices.push_back(index.GetUint());
    return indices;
}

// A non-array value gives an empty result, so a null entry compares equal to an empty one.
std::vector<double> valuesOf(const rapidjson::Value& array) {
    std::vector<double> values;
    if (!array.IsArray())
        return values;
    for (const auto& value : array.GetArray())
        values.push_back(value.GetDouble());
    return values;
}

// Each row goes through valuesOf, so a null stream or a null row both read as empty.
Rows rowsOf(const rapidjson::Value& stream) {
    Rows rows;
    if (!stream.IsArray())
        return rows;
    for (const auto& row : stream.GetArray())
        rows.push_back(valuesOf(row));
    return rows;
}

// A 1 x 1 plane of four vertices shown by the display shape, painted by a fake paint tool with a
// manager of one layer: even vertices weighted fully on influence 0, odd ones on influence 1, which
// is the painted one.
class MeshDisplayDrawOverrideTest : public layers_test::MeshDisplayTest {
protected:
    // The one-quad plane has exactly VERTS points, so the manager's weights, the display rows and
    // the drawn colours all cover every vertex of the mesh.
    void SetUp() override {
        MeshDisplayTest::SetUp();
        run("viewCamera -size 400 600");
        run("polyPlane -w 2 -h 2 -sx 1 -sy 1 -n plane");
        // This connection is the display node's input, and its compute fills the mesh cache that
        // the override draws from.
        run("connectAttr planeShape.outMesh displayShape.referenceMesh");

        manager.setMeshVertCount(VERTS);
        SkinLayer* layer = layers_test::addLayer(manager, manager.getRootLayer());
        // v % 2 puts vertices 0 and 2 on influence 0 and vertices 1 and 3 on influence 1, each
        // with weight 1.
        for (unsigned int v = 0; v < VERTS; ++v)
            layers_test::setRow(layer->influenceWeightList, v, {{v % 2, 1.0F}});
        manager.setCurrentLayer(layer);
        // Influence 1 becomes the painted target, so the odd vertices are the ones the colour
        // checks expect to be white.
        layer->setCurrPaintTarget(1);
        // The display needs one entry per vertex before rows can be marked or coloured.
        manager.getDisplay().resize(VERTS);
        tool.manager = &manager;
    }
    // Redraws and reads the redraw's description.
    const rapidjson::Value& redraw() {
        // The refresh makes the host draw, and "viewDraw -q" returns that draw as JSON text. The
        // parsed result lives in the member json, so every later redraw overwrites what earlier
        // returned references see.
        run("refresh");
        MString text;
        EXPECT_EQ(MGlobal::executeCommand("viewDraw -q", text), MS::kSuccess);
        json.Parse(text.asChar());
        EXPECT_FALSE(json.HasParseError()) << text.asChar();
        return json;
    }
    const rapidjson::Value& shape() {
        const rapidjson::Value& shapes = redraw()["shapes"];
        // Each redraw must list exactly one shape, the display.
        EXPECT_EQ(shapes.Size(), 1U);
        return shapes[0];
    }
    // Finds a render item by name so the test doesn't rely on item order. On a miss it records a
    // failure and returns a static null value, so the caller still gets a valid reference.
    static const rapidjson::Value& item(const rapidjson::Value& shape, const char* name) {
        for (const auto& entry : shape["renderItems"].GetArray()) {
            if (std::string(entry["name"].GetString()) == name)
                return entry;
        }
        ADD_FAILURE() << "no render item " << name;
        static const rapidjson::Value none;
        return none;
    }
    // Turns on the selected-only display and loads one selection weight per vertex; an empty
    // vector means nothing is selected. Raising selectionId on every call marks the weights as a
    // new selection.
    void showSelectedOnly(const std::vector<float>& weights) {
        LayersDisplay::Settings settings = manager.getDisplay().getSettings();
        settings.showSelectedVertsOnly = true;
        manager.getDisplay().setSettings(settings);
        tool.selection.weights.resize(weights.size());
        for (std::size_t v = 0; v < weights.size(); ++v)
            tool.selection.weights.set(v, weights[v]);
        ++tool.selection.selectionId;
    }

    // A 1 x 1 polyPlane has 2 x 2 = 4 vertices.
    static constexpr unsigned int VERTS = 4;
    SkinLayerManager manager;
    layers_test::FakePaintTool tool;
    rapidjson::Document json;
};

TEST_F(MeshDisplayDrawOverrideTest, DrawsTheMeshEdgesAndItsTrianglesInWeightColours) {
    const rapidjson::Value& drawn = shape();
    EXPECT_EQ(std::string(drawn["path"].GetString()), "|display|displayShape");
    EXPECT_EQ(std::string(drawn["type"].GetString()), "vrdl2MeshDisplay");
    // Exactly two items, in a fixed order: the wireframe at index 0 and the faces at index 1.
    ASSERT_EQ(drawn["renderItems"].Size(), 2U);

    const MeshTopology plane = topologyOf("planeShape");
    const rapidjson::Value& wireframe = drawn["renderItems"][0];
    EXPECT_EQ(std::string(wireframe["name"].GetString()), "Vardel2preview_wireframe");
    EXPECT_EQ(wireframe["type"].GetInt(), 1);
    EXPECT_EQ(std::string(wireframe["primitive"].GetString()), "lines");
    EXPECT_TRUE(wireframe["enabled"].GetBool());
    EXPECT_EQ(wireframe["drawMode"].GetInt(), 15);
    EXPECT_EQ(wireframe["depthPriority"].GetInt(), 1);
    EXPECT_EQ(wireframe["shader"]["stock"].GetInt(), 10);
    // The wireframe colour is given as 8-bit channel values scaled into 0..1, with an opaque
    // alpha.
    EXPECT_EQ(valuesOf(wireframe["shader"]["parameters"]["solidColor"]),
              (std::vector<double>{179.0F / 255.0F, 169.0F / 255.0F, 133.0F / 255.0F, 1}));
    EXPECT_EQ(valuesOf(wireframe["shader"]["parameters"]["lineWidth"]),
              (std::vector<double>{1, 1}));
    // The wireframe's indices must equal the host's edge pairs, in the host's edge order.
    EXPECT_EQ(indicesOf(wireframe), plane.edges);

    const rapidjson::Value& faces = drawn["renderItems"][1];
    EXPECT_EQ(std::string(faces["name"].GetString()), "Vardel2preview_faces");
    EXPECT_EQ(faces["type"].GetInt(), 0);
    EXPECT_EQ(std::string(faces["primitive"].GetString()), "triangles");
    EXPECT_TRUE(faces["enabled"].GetBool());
    EXPECT_EQ(faces["drawMode"].GetInt(), 6);
    EXPECT_EQ(faces["depthPriority"].GetInt(), 0);
    EXPECT_EQ(faces["shader"]["stock"].GetInt(), 18);
    EXPECT_FALSE(faces["shader"]["transparent"].GetBool());
    EXPECT_EQ(indicesOf(faces), plane.triangles);
    // The one quad is split into 2 triangles, which gives 6 indices.
    EXPECT_EQ(plane.triangles.size(), 6U);

    // The plane's points, and the layer's colours: influence 0 red, the painted one white.
    EXPECT_EQ(rowsOf(drawn["streams"]["position"]), positionsOf("planeShape"));
    EXPECT_EQ(rowsOf(drawn["streams"]["color"]),
              (Rows{{1, 0, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}}));
}

TEST_F(MeshDisplayDrawOverrideTest, PositionsFollowTheMeshAtEveryRedrawAndColoursTheWeights) {
    // A first redraw fills the cache, so the next redraw has to pick up the moved point on its
    // own.
    shape();
    ASSERT_EQ(MFnMesh(nodeNamed("planeShape")).setPoint(2, MPoint(0.5, 1.5, -0.25)), MS::kSuccess);
    EXPECT_EQ(rowsOf(shape()["streams"]["position"])[2], (std::vector<double>{0.5, 1.5, -0.25}));

    // A changed weight shows once its vertex is marked.
    SkinLayer* layer = manager.getCurrentLayer();
    // Vertex 0 now lies fully on influence 1, the painted one, so its colour turns from red to
    // white.
    layers_test::setRow(layer->influenceWeightList, 0, {{1, 1.0F}});
    VertexRange changed;
    changed.addVertex(0);
    manager.getDisplay().markRange(changed);
    EXPECT_EQ(rowsOf(shape()["streams"]["color"])[0], (std::vector<double>{1, 1, 1, 1}));
}

TEST_F(MeshDisplayDrawOverrideTest, ItemsAreDisabledButKeptWhileTheToolHidesItsDisplayNode) {
    shape();
    // Hiding the tool's display node disables both items on the next redraw, but the items stay in
    // the list.
    tool.displayNodeVisible = false;
    const rapidjson::Value& hidden = shape();
    ASSERT_EQ(hidden["renderItems"].Size(), 2U);
    for (const auto& entry : hidden["renderItems"].GetArray())
        EXPECT_FALSE(entry["enabled"].GetBool()) << entry["name"].GetString();
    // The items still have their indices, ready for showing them again.
    EXPECT_EQ(indicesOf(item(hidden, "Vardel2preview_faces")), topologyOf("planeShape").triangles);

    // Showing the node again enables both items on the next redraw.
    tool.displayNodeVisible = true;
    for (const auto& entry : shape()["renderItems"].GetArray())
        EXPECT_TRUE(entry["enabled"].GetBool()) << entry["name"].GetString();
}

TEST_F(MeshDisplayDrawOverrideTest, WithoutAPaintToolNothingIsFilledOrEnabled) {
    // With no active tool, the items exist but stay disabled and unfilled. Their indices and the
    // position stream are null rather than empty arrays.
    ActivePaintTool::setCurrent(nullptr);
    const rapidjson::Value& drawn = shape();
    ASSERT_EQ(drawn["renderItems"].Size(), 2U);
    for (const auto& entry : drawn["renderItems"].GetArray()) {
        EXPECT_FALSE(entry["enabled"].GetBool());
        EXPECT_TRUE(entry["indices"].IsNull());
    }
    EXPECT_TRUE(drawn["streams"]["position"].IsNull());
    // Nor any help.
    EXPECT_EQ(json["drawables"].Size(), 0U);
    // Makes the fixture's tool current again.
    ActivePaintTool::setCurrent(&tool);
}

TEST_F(MeshDisplayDrawOverrideTest, AnActiveShapeDrawsItsWireframeInFront) {
    run("select -r display");
    // Selecting the display transform raises the wireframe's depth priority from 1 to 3; clearing
    // the selection brings it back to 1.
    EXPECT_EQ(item(shape(), "Vardel2preview_wireframe")["depthPriority"].GetInt(), 3);
    run("select -cl");
    EXPECT_EQ(item(shape(), "Vardel2preview_wireframe")["depthPriority"].GetInt(), 1);
}

TEST_F(MeshDisplayDrawOverrideTest, OnlyTheSelectedPartIsDrawnWhenAsked) {
    const MeshTopology plane = topologyOf("planeShape");
    struct Case {
        const char* name;
        std::vector<float> weights; // none: nothing selected
        bool wholeMesh;
    };
    // An empty weight list means there is no selection, so the whole mesh is drawn. Weights that
    // are all under 0.001 count as a selection with nothing in it, so nothing is drawn.
    const std::vector<Case> cases = {
        {"nothing selected: the whole mesh", {}, true},
        {"all below 0.001: nothing", {0.0005F, 0, 0, 0.0009F}, false},
        {"every vertex", {1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        showSelectedOnly(c.weights);
        const rapidjson::Value& drawn = shape();
        const Indices noIndices;
        EXPECT_EQ(indicesOf(item(drawn, "Vardel2preview_faces")),
                  c.wholeMesh ? plane.triangles : noIndices)
            << c.name;
        EXPECT_EQ(indicesOf(item(drawn, "Vardel2preview_wireframe")),
                  c.wholeMesh ? plane.edges : noIndices)
            << c.name;
        // An empty part still has its (empty) index buffers.
        EXPECT_TRUE(item(drawn, "Vardel2preview_faces")["indices"].IsArray()) << c.name;
    }

    // One vertex: the triangles that touch it, no edge.
    showSelectedOnly({0, 0, 0, 1});
    const rapidjson::Value& drawn = shape();
    // Collects, in host order, every whole triangle that contains vertex 3. The faces item must
    // hold exactly these triangles in this order.
    Indices touching;
    for (std::size_t i = 0; i < plane.triangles.size(); i += 3) {
        if (plane.triangles[i] == 3 || plane.triangles[i + 1] == 3 || plane.triangles[i + 2] == 3)
            touching.insert(touching.end(), &plane.triangles[i], &plane.triangles[i] + 3);
    }
    EXPECT_FALSE(touching.empty());
    EXPECT_EQ(indicesOf(item(drawn, "Vardel2preview_faces")), touching);
    EXPECT_TRUE(indicesOf(item(drawn, "Vardel2preview_wireframe")).empty());

    // Showing the whole mesh again brings its indices back.
    LayersDisplay::Settings settings = manager.getDisplay().getSettings();
    settings.showSelectedVertsOnly = false;
    manager.getDisplay().setSettings(settings);
    EXPECT_EQ(indicesOf(item(shape(), "Vardel2preview_faces")), plane.triangles);
}

TEST_F(MeshDisplayDrawOverrideTest, TheTopologyIsReadAgainOnlyAfterSwitchingManagers) {
    // The 2 x 1 and 1 x 2 planes both have 3 x 2 = 6 vertices but different triangles, so only a
    // topology read can tell them apart.
    run("polyPlane -w 2 -h 2 -sx 2 -sy 1 -n wide");
    run("polyPlane -w 2 -h 2 -sx 1 -sy 2 -n deep");
    run("connectAttr -f wideShape.outMesh displayShape.referenceMesh");
    const MeshTopology wide = topologyOf("wideShape");
    const MeshTopology deep = topologyOf("deepShape");
    ASSERT_NE(wide.triangles, deep.triangles);
    // Flags the topology as stale, so the compute that runs during the next redraw reads wide's
    // triangles.
    MeshCache::current().layerManagerChanged();
    EXPECT_EQ(indicesOf(item(shape(), "Vardel2preview_faces")), wide.triangles);

    // Another mesh of the same vertex count on the input: its positions show at once, its triangles
    // and edges only once the paint tool tells the cache that it paints another manager.
    run("connectAttr -f deepShape.outMesh displayShape.referenceMesh");
    const rapidjson::Value& stale = shape();
    EXPECT_EQ(rowsOf(stale["streams"]["position"]), positionsOf("deepShape"));
    EXPECT_EQ(indicesOf(item(stale, "Vardel2preview_faces")), wide.triangles);

    // The next compute, after any change of the input, reads them.
    MeshCache::current().layerManagerChanged();
    // Invalidating alone does not refresh anything: without an input change no compute runs, so
    // this redraw still shows wide's triangles.
    EXPECT_EQ(indicesOf(item(shape(), "Vardel2preview_faces")), wide.triangles);
    MPoint corner;
    MFnMesh deepMesh(nodeNamed("deepShape"));
    deepMesh.getPoint(0, corner);
    // Moving a point of deep changes the input, so the next redraw computes and reads deep's
    // triangles and edges.
    ASSERT_EQ(deepMesh.setPoint(0, corner + MVector(0, 0.5, 0)), MS::kSuccess);
    const rapidjson::Value& fresh = shape();
    EXPECT_EQ(indicesOf(item(fresh, "Vardel2preview_faces")), deep.triangles);
    EXPECT_EQ(indicesOf(item(fresh, "Vardel2preview_wireframe")), deep.edges);
    // The manager's colours cover four vertices: the other two show as unweighted.
    const Rows colors = rowsOf(fresh["streams"]["color"]);
    // There are six colour rows, one for each of deep's vertices, even though the manager covers
    // four.
    ASSERT_EQ(colors.size(), 6U);
    EXPECT_EQ(colors[5], (std::vector<double>{0, 0, 0, 1}));
}

// The override driven by hand against the host's geometry, to see which index buffers a fill
// makes.
struct DirectFill {
    // Creates the override directly through its creator. The node is used for creation and the DAG
    // path for updating the items.
    explicit DirectFill(const char* shapeName) {
        MSelectionList list;
        list.add(shapeName);
        MObject node;
        list.getDependNode(0, node);
        list.getDagPath(0, path);
        drawOverride.reset(MeshDisplayDrawOverride::creator(node));
    }
    // Runs one draw cycle in host order: the dependency update, then the render item update, then
    // the geometry fill. populateGeometry is only called inside the fill callback, with the host's
    // requirements.
    void redraw() {
        drawOverride->updateDG();
        drawOverride->updateRenderItems(path, *items);
        host_viewport::GeometryAccess::fill(geometry, [this](MHWRender::MGeometry& data) {
            drawOverride->populateGeometry(host_viewport::GeometryAccess::hostRequirements(),
                                           *items, data);
        });
    }
    // The index buffer each item is drawn with.
    std::vector<const void*> indexBuffers() const {
        // One pointer per item, in list order. The pointers are only compared for identity: an
        // equal pointer means the fill kept that item's buffer.
        std::vector<const void*> buffers;
        for (int i = 0; i < items->length(); ++i)
            buffers.push_back(
                host_viewport::GeometryAccess::state(*items->itemAt(i)).indices.get());
        return buffers;
    }

    MDagPath path;
    std::unique_ptr<MHWRender::MPxGeometryOverride> drawOverride;
    host_viewport::GeometryState geometry;
    host_viewport::RenderItemListState itemState;
    // itemState is declared before items because members are initialized in declaration order, and
    // items is made from itemState.
    std::unique_ptr<MHWRender::MRenderItemList> items =
        host_viewport::GeometryAccess::makeList(itemState);
};

TEST_F(MeshDisplayDrawOverrideTest, IndexBuffersAreMadeOnlyForNewItemsOrAChangedTopology) {
    DirectFill fill("displayShape");
    fill.redraw();
    const std::vector<const void*> first = fill.indexBuffers();
    ASSERT_EQ(first.size(), 2U);
    EXPECT_NE(first[0], nullptr);
    EXPECT_NE(first[1], nullptr);

    // Moved vertices and new colours: the same index buffers.
    ASSERT_EQ(MFnMesh(nodeNamed("planeShape")).setPoint(0, MPoint(-1, 1, 1)), MS::kSuccess);
    manager.getDisplay().markAll();
    fill.redraw();
    EXPECT_EQ(fill.indexBuffers(), first);
    // Item 0 is the wireframe, with one index per edge end: the plane's 4 edges give 8 indices.
    EXPECT_EQ(host_viewport::GeometryAccess::state(*fill.items->itemAt(0)).indices->data.count,
              topologyOf("planeShape").edges.size());

    // The selected part replaces them, once per selection.
    showSelectedOnly({1, 0, 0, 0});
    fill.redraw();
    const std::vector<const void*> selected = fill.indexBuffers();
    EXPECT_NE(selected[0], first[0]);
    EXPECT_NE(selected[1], first[1]);
    fill.redraw();
    EXPECT_EQ(fill.indexBuffers(), selected);
    showSelectedOnly({0, 1, 0, 0});
    fill.redraw();
    EXPECT_NE(fill.indexBuffers(), selected);

    // A re-read topology replaces them.
    LayersDisplay::Settings settings = manager.getDisplay().getSettings();
    settings.showSelectedVertsOnly = false;
    manager.getDisplay().setSettings(settings);
    fill.redraw();
    const std::vector<const void*> whole = fill.indexBuffers();
    // Invalidating the topology and then changing the input forces a reread. The reread must bring
    // new buffers even though the plane's triangles are unchanged.
    MeshCache::current().layerManagerChanged();
    ASSERT_EQ(MFnMesh(nodeNamed("planeShape")).setPoint(0, MPoint(-1, 0, 1)), MS::kSuccess);
    fill.redraw();
    EXPECT_NE(fill.indexBuffers(), whole);
}

TEST_F(MeshDisplayDrawOverrideTest, DrawsTheToolsHelpOverTheView) {
    const rapidjson::Value& drawables = redraw()["drawables"];
    // By default there are two help drawables, the key and its caption, both owned by the display
    // shape.
    ASSERT_EQ(drawables.Size(), 2U);
    EXPECT_EQ(std::string(drawables[0]["owner"].GetString()), "displayShape");
    EXPECT_EQ(std::string(drawables[0]["kind"].GetString()), "text2d");
    EXPECT_EQ(std::string(drawables[0]["text"].GetString()), "h");
    EXPECT_EQ(drawables[0]["position"][0].GetDouble(), 10);
    EXPECT_EQ(drawables[0]["position"][1].GetDouble(), 270);
    EXPECT_EQ(std::string(drawables[1]["text"].GetString()), "toggle help");
    // The caption sits 40 units to the right of the key (50 against 10).
    EXPECT_EQ(drawables[1]["position"][0].GetDouble(), 50);

    // Switching the help on lists all of it, 18 drawables in total.
    tool.help.toggleOnOff();
    EXPECT_EQ(redraw()["drawables"].Size(), 18U);
}

} // namespace
