/*
 * Feeds ViewSync::update a base serial, a snapshot of objects and the JSON of a run, then splits
 * the bytes it returns with UpdateReader. A base of 0, or any base that is not the current serial,
 * gets a full update. A base equal to serial() gets only what changed since the last update,
 * whether as per-row blocks or as whole arrays. The last two tests cover colours held in shared
 * buffer blocks and the run output placed inside the JSON.
 */
#include "ViewSync.h"
#include "UpdateReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using host_serve::ViewObject;
using host_serve::ViewSnapshot;
using host_serve::ViewSync;

// Vertex v sits at x = v, every colour byte is 128, there is one faces item with indices 0, 1, 2,
// and the world matrix is the identity. Two calls with the same count give equal objects, so any
// difference in a test comes only from its own edits.
ViewObject shapeObject(std::size_t vertices) {
    ViewObject object;
    object.key = "shape:|display|displayShape";
    object.positions.assign(vertices * 3, 0.0F);
    for (std::size_t v = 0; v < vertices; ++v)
        object.positions[3 * v] = static_cast<float>(v);
    object.hasColors = true;
    object.colors.assign(vertices * 4, 128);
    host_serve::ItemIndices faces;
    faces.name = "faces";
    faces.present = true;
    faces.indices = {0, 1, 2};
    object.items.push_back(faces);
    object.worldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return object;
}

ViewSnapshot snapshotOf(ViewObject object) {
    ViewSnapshot snapshot;
    snapshot.objects.push_back(std::move(object));
    return snapshot;
}

// The first update from base 0 sends all three arrays whole and moves the serial to 1.
TEST(ViewSyncTest, AFirstLoadSendsEverything) {
    ViewSync sync;
    const Update update = read(sync.update(0, snapshotOf(shapeObject(100)), ""));
    EXPECT_EQ(kinds(update),
              (std::vector<std::uint32_t>{host_serve::kAllPositions, host_serve::kAllColors,
                                          host_serve::kItemIndices}));
    EXPECT_EQ(update.blocks[0].count, 100u);
    EXPECT_EQ(update.blocks[2].count, 3u);
    EXPECT_NE(update.json.find("\"full\": true"), std::string::npos);
    EXPECT_NE(update.json.find("\"serial\": 1"), std::string::npos);
}

TEST(ViewSyncTest, LaterUpdatesSendOnlyWhatChanged) {
    struct Case {
        const char* what;
        std::size_t colorRowsChanged;
        bool movePoint;
        bool newIndices;
        std::vector<std::uint32_t> expectedKinds;
    };
    // Colour rows are picked as row * 7 % 100. Two changed rows are 0 and 7 and go out as
    // kSomeColors. Since 7 and 100 share no factor, 80 rows are 80 distinct vertices, and that
    // many goes out as kAllColors instead. Only the first byte of each chosen colour changes.
    const Case cases[] = {
        {"nothing", 0, false, false, {}},
        {"two colours", 2, false, false, {host_serve::kSomeColors}},
        {"most colours", 80, false, false, {host_serve::kAllColors}},
        {"one point", 0, true, false, {host_serve::kSomePositions}},
        {"the triangles", 0, false, true, {host_serve::kItemIndices}},
    };
    for (const Case& c : cases) {
        // A fresh ViewSync for each case, so every delta is measured against the same first load.
        ViewSync sync;
        sync.update(0, snapshotOf(shapeObject(100)), "");
        ViewObject changed = shapeObject(100);
        for (std::size_t row = 0; row < c.colorRowsChanged; ++row)
            changed.colors[4 * (row * 7 % 100)] = 255;
        if (c.movePoint)
            changed.positions[3 * 42 + 1] = 5.0F;
        if (c.newIndices)
            changed.items[0].indices = {2, 1, 0};
        // Passing the current serial as the base makes this a delta against the first load.
        const Update update = read(sync.update(sync.serial(), snapshotOf(changed), ""));
        EXPECT_EQ(kinds(update), c.expectedKinds) << c.what;
        EXPECT_NE(update.json.find("\"full\": false"), std::string::npos) << c.what;
        if (c.colorRowsChanged == 2) {
            EXPECT_EQ(update.blocks[0].rows, (std::vector<std::uint32_t>{0, 7})) << c.what;
        }
        if (c.movePoint) {
            EXPECT_EQ(update.blocks[0].rows, (std::vector<std::uint32_t>{42})) << c.what;
        }
    }
}

// The second update moves the serial past stale. The third one, still based on stale, therefore
// gets a full update of all three blocks even though nothing changed.
TEST(ViewSyncTest, AnUpdateAgainstAnotherSerialSendsEverythingAgain) {
    ViewSync sync;
    sync.update(0, snapshotOf(shapeObject(10)), "");
    const unsigned long stale = sync.serial();
    sync.update(stale, snapshotOf(shapeObject(10)), ""); // another page took this one
    const Update update = read(sync.update(stale, snapshotOf(shapeObject(10)), ""));
    EXPECT_EQ(update.blocks.size(), 3u);
    EXPECT_NE(update.json.find("\"full\": true"), std::string::npos);
}

// Going from 10 to 11 vertices sends positions and colours whole. The indices are the same, so no
// kItemIndices block follows.
TEST(ViewSyncTest, AChangedVertexCountSendsTheWholeArrays) {
    ViewSync sync;
    sync.update(0, snapshotOf(shapeObject(10)), "");
    const Update update = read(sync.update(sync.serial(), snapshotOf(shapeObject(11)), ""));
    EXPECT_EQ(kinds(update),
              (std::vector<std::uint32_t>{host_serve::kAllPositions, host_serve::kAllColors}));
}

// A shape's colours as its geometry holds them: RGBA floats in a buffer block.
host_viewport::BufferData colorBuffer(const std::vector<float>& rgba) {
    auto block = std::make_shared<host_viewport::BufferBlock>();
    block->capacity = rgba.size() * sizeof(float);
    block->bytes = std::make_unique<unsigned char[]>(block->capacity);
    std::memcpy(block->bytes.get(), rgba.data(), block->capacity);
    host_viewport::BufferData data;
    data.block = block;
    data.count = static_cast<unsigned int>(rgba.size() / 4);
    return data;
}

// A shape read from its streams: a colour stream of dimension 4 and no position stream, with the
// vertex count taken from the buffer.
ViewObject streamedShape(const host_viewport::BufferData& colors) {
    ViewObject object;
    object.key = "shape:|display|displayShape";
    object.fromStreams = true;
    object.hasColors = true;
    object.vertexCount = colors.count;
    object.colorStream.present = true;
    object.colorStream.dimension = 4;
    object.colorStream.data = colors;
    object.worldMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return object;
}

// Three cases. The very same block is skipped without reading it. A new block with equal values is
// read and compared, and nothing is sent. Setting float 36 to 1.0 changes vertex 9, since 36 / 4 =
// 9, and only row 9 goes out as kSomeColors.
TEST(ViewSyncTest, ColoursOfAShapeAreReadFromItsBuffersOnlyWhenTheBufferChanged) {
    std::vector<float> rgba(4 * 50, 0.5F);
    const host_viewport::BufferData first = colorBuffer(rgba);
    ViewSync sync;
    const Update load = read(sync.update(0, snapshotOf(streamedShape(first)), ""));
    // (This shape has no position stream: an empty array.)
    ASSERT_EQ(kinds(load),
              (std::vector<std::uint32_t>{host_serve::kAllPositions, host_serve::kAllColors}));
    EXPECT_EQ(load.blocks[0].count, 0u);
    EXPECT_EQ(load.blocks[1].count, 50u);
    // The same held block: nothing is read or sent.
    EXPECT_TRUE(
        read(sync.update(sync.serial(), snapshotOf(streamedShape(first)), "")).blocks.empty());
    // A new block with the same values: read and compared, nothing sent.
    EXPECT_TRUE(read(sync.update(sync.serial(), snapshotOf(streamedShape(colorBuffer(rgba))), ""))
                    .blocks.empty());
    // A new block with one vertex changed: that row only.
    rgba[4 * 9] = 1.0F;
    const Update changed =
        read(sync.update(sync.serial(), snapshotOf(streamedShape(colorBuffer(rgba))), ""));
    ASSERT_EQ(kinds(changed), (std::vector<std::uint32_t>{host_serve::kSomeColors}));
    EXPECT_EQ(changed.blocks[0].rows, (std::vector<std::uint32_t>{9}));
}

// An empty snapshot still yields an update. The run's JSON is placed as is under "run", and no
// blocks follow.
TEST(ViewSyncTest, TheRunsOutputTravelsInTheJson) {
    ViewSync sync;
    const Update update = read(sync.update(0, ViewSnapshot(), "{\"ok\": true, \"lines\": []}"));
    EXPECT_NE(update.json.find("\"run\": {\"ok\": true, \"lines\": []}"), std::string::npos);
    EXPECT_TRUE(update.blocks.empty());
}

} // namespace
