// Skin clusters: the bind (structure, initial weights, undo), linear blend skinning of the
// output, bulk weights through MFnSkinCluster against the same values through plugs, physical
// influence indices over a gap in the logical ones, blend weights, influence edits and the
// queries the shell answers with.

#include "graphTestTypes.h"

#include "geometry/polyCylinder.h"
#include "graph/BaseTypes.h"
#include "graph/Scene.h"
#include "nodes/GeometryFilterNode.h"
#include "nodes/MeshNode.h"
#include "nodes/SkinClusterNode.h"
#include "nodes/SkinWeightStorage.h"
#include "nodes/TransformNode.h"
#include "skinning/bindSkin.h"
#include "skinning/bindWeights.h"
#include "skinning/createJoint.h"
#include "skinning/pointPosition.h"
#include "skinning/skinClusterInfluences.h"
#include "skinning/skinPercent.h"

#include <maya/MDagModifier.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSingleIndexedComponent.h>
#include <maya/MFnSkinCluster.h>
#include <maya/MPlug.h>

#include <cmath>
#include <numeric>

using namespace host_detail;

namespace {

// A cylinder of radius 1 from y = -2 to 2 (8 around, 4 rings of quads: 40 vertices) and a
// chain of three joints up its axis at y = -2, 0, 2.
class SkinClusterTest : public graph_test::GraphTest {
protected:
    // Builds the cylinder under transform, then three joints, each parented to the one before.
    // joints[0] is therefore the root, and moving it carries the whole chain. A failed creation
    // stops the test through ASSERT.
    void SetUp() override {
        GraphTest::SetUp();
        PolyCylinderOptions cylinder;
        cylinder.radius = 1;
        cylinder.height = 4;
        cylinder.subdivisionsX = 8;
        cylinder.subdivisionsY = 4;
        MDagModifier modifier;
        ASSERT_TRUE(createPolyCylinder(modifier, cylinder, transform));
        shape = MFnDagNode(transform).child(0);
        MObject parent;
        for (double y : {-2.0, 0.0, 2.0}) {
            MDagModifier jointModifier;
            CreateJointOptions options;
            options.position = MPoint(0, y, 0);
            options.parent = parent;
            MObject joint;
            ASSERT_TRUE(createJoint(jointModifier, options, joint));
            joints.push_back(joint);
            parent = joint;
        }
    }

    // Binds all three joints to the cylinder through bindModifier, so a test can undo and redo the
    // whole bind. maxInfluences caps the nonzero weights per vertex, and dropoff sets how fast
    // weight falls with distance. A failed bind is reported, but the test goes on with whatever
    // object was returned.
    MObject bind(int maxInfluences = 5, double dropoff = 4.0) {
        BindSkinOptions options;
        options.joints = joints;
        options.mesh = transform;
        options.maxInfluences = maxInfluences;
        options.dropoffRate = dropoff;
        MObject skin;
        const MStatus status = bindSkin(bindModifier, options, skin);
        EXPECT_TRUE(status) << status.errorString();
        return skin;
    }

    // A path to the mesh shape, which the weight calls take to pick the geometry.
    MDagPath shapePath() const {
        MDagPath path;
        MDagPath::getAPathTo(shape, path);
        return path;
    }

    // A vertex component that lists the given indices in the given order; the weight calls read
    // and return values in this order.
    static MObject vertices(std::initializer_list<int> list) {
        MFnSingleIndexedComponent fn;
        const MObject component = fn.create(MFn::kMeshVertComponent);
        for (int v : list)
            fn.addElement(v);
        return component;
    }

    // Reads every weight of every vertex as one flat, vertex-major array, so vertex v on influence
    // k sits at influences * v + k. A null MObject as the component addresses all 40 vertices.
    std::vector<double> allWeights(const MObject& skin, unsigned int& influences) const {
        MDoubleArray weights;
        EXPECT_TRUE(MFnSkinCluster(skin).getWeights(shapePath(), MObject(), weights, influences));
        return std::vector<double>(weights.begin(), weights.end());
    }

    // Sets the rotation of joint k one axis at a time through its plugs; the deformed output is
    // then read through shown.
    void rotateJoint(unsigned int k, double x, double y, double z) {
        const double values[3] = {x, y, z};
        const MObject* axes[3] = {&TransformAttributes::rotateX, &TransformAttributes::rotateY,
                                  &TransformAttributes::rotateZ};
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(MPlug(joints[k], *axes[i]).setDouble(values[i]));
    }

    // The position of a vertex as pointPosition reports it for the transform, in world space
    // unless world is false.
    MPoint shown(int vertex, bool world = true) const {
        MPoint p;
        EXPECT_TRUE(pointPosition(transform, vertex, world, p));
        return p;
    }

    // transform is the cylinder's transform and shape its visible mesh; bind adds an intermediate
    // copy of the shape in front of the skin cluster.
    MObject transform, shape;
    std::vector<MObject> joints;
    // Shared by every bind in a test, so undoIt and doIt can take back and restore the bind.
    MDagModifier bindModifier;
};

// Reads a matrix-valued plug through its data object.
MMatrix matrixOf(const MPlug& plug) {
    return MFnMatrixData(plug.asMObject()).matrix();
}

// Finds the plug by name; vertex 5 and influence 2 give "weightList[5].weights[2]", with the
// influence as a logical index.
MPlug weightPlug(const MObject& skin, unsigned int vertex, unsigned int influence) {
    return MFnDependencyNode(skin).findPlug(MString("weightList[") +
                                            std::to_string(vertex).c_str() + "].weights[" +
                                            std::to_string(influence).c_str() + "]");
}

// The logical indices that exist in an array plug; a sparse array shows its gaps here.
std::vector<int> existing(const MPlug& array) {
    MIntArray indices;
    array.getExistingArrayAttributeIndices(indices);
    return std::vector<int>(indices.begin(), indices.end());
}

// bind names the new node skinCluster1 and makes a hidden intermediate copy named with "Orig"
// under the same transform. The copy feeds the skin cluster as input and as originalGeometry[0],
// and the skin cluster drives the visible shape's inMesh. The copy has no output index. Each
// joint's bindPreMatrix element is the inverse of its world matrix at bind time.
TEST_F(SkinClusterTest, BindPutsTheOriginalShapeInFrontOfTheSkinCluster) {
    const MObject skin = bind();
    EXPECT_EQ(MFnDependencyNode(skin).name(), MString("skinCluster1"));
    const MObject original = Scene::instance().find("pCylinder1ShapeOrig")->handle();
    EXPECT_TRUE(MFnDagNode(original).isIntermediateObject());
    EXPECT_FALSE(MFnDagNode(shape).isIntermediateObject());
    EXPECT_EQ(MFnDagNode(original).parent(0), transform);

    MFnSkinCluster fn(skin);
    MObjectArray inputs, outputs;
    ASSERT_TRUE(fn.getInputGeometry(inputs));
    ASSERT_TRUE(fn.getOutputGeometry(outputs));
    ASSERT_EQ(inputs.length(), 1u);
    ASSERT_EQ(outputs.length(), 1u);
    EXPECT_EQ(inputs[0], original);
    EXPECT_EQ(outputs[0], shape);
    EXPECT_EQ(fn.indexForOutputShape(shape), 0u);
    MStatus status;
    fn.indexForOutputShape(original, &status);
    EXPECT_FALSE(status);
    EXPECT_EQ(fn.inputShapeAtIndex(0), original);
    EXPECT_EQ(MPlug(shape, MeshAttributes::inMesh).source().node(), skin);
    const MPlug originalGeometry = MFnDependencyNode(skin).findPlug("originalGeometry[0]");
    EXPECT_EQ(originalGeometry.source().node(), original);

    MDagPathArray influences;
    ASSERT_EQ(fn.influenceObjects(influences), 3u);
    for (unsigned int k = 0; k < 3; ++k) {
        EXPECT_EQ(influences[k].node(), joints[k]);
        EXPECT_EQ(fn.indexForInfluenceObject(influences[k]), k);
        const MPlug bindPre =
            MPlug(skin, SkinClusterAttributes::bindPreMatrix).elementByLogicalIndex(k);
        EXPECT_TRUE(matrixOf(bindPre).isEquivalent(influences[k].inclusiveMatrixInverse()));
    }
    EXPECT_EQ(MPlug(skin, SkinClusterAttributes::maxInfluences).asInt(), 5);
}

// bindModifier.undoIt clears the previous pass's bind before each limit is tried. Every vertex row
// must sum to 1 with no more positive weights than the limit.
TEST_F(SkinClusterTest, BindWeightsSumToOneAndKeepTheInfluenceLimit) {
    for (int limit : {1, 2, 3}) {
        bindModifier.undoIt();
        const MObject skin = bind(limit);
        unsigned int influences = 0;
        const std::vector<double> weights = allWeights(skin, influences);
        ASSERT_EQ(influences, 3u);
        ASSERT_EQ(weights.size(), 40u * 3u);
        for (unsigned int v = 0; v < 40; ++v) {
            const double* row = &weights[3 * v];
            EXPECT_NEAR(row[0] + row[1] + row[2], 1.0, 1e-12) << "vertex " << v;
            const long used = std::count_if(row, row + 3, [](double w) { return w > 0; });
            EXPECT_LE(used, limit) << "vertex " << v;
            // Elements exist only for the influences the vertex uses.
            EXPECT_EQ(existing(weightPlug(skin, v, 0).array()).size(),
                      static_cast<std::size_t>(used));
        }
    }
}

TEST_F(SkinClusterTest, BindWeightsFollowTheDistanceToTheBones) {
    const MObject skin = bind(2, 4.0);
    unsigned int influences = 0;
    const std::vector<double> weights = allWeights(skin, influences);
    // Ring 2 (y = 0) is 1 from both bones: half each. Ring 0 (y = -2) lies at 1 from the
    // first bone and sqrt(5) from the second: 1 : 1/25 before normalization.
    const double* middle = &weights[3 * 16];
    // Each ring has 8 vertices, so vertex 16 is the first of ring 2 and vertex 0 the first of ring
    // 0.
    EXPECT_NEAR(middle[0], 0.5, 1e-12);
    EXPECT_NEAR(middle[1], 0.5, 1e-12);
    // With a limit of 2, the farthest bone keeps exactly zero.
    EXPECT_EQ(middle[2], 0.0);
    const double* bottom = &weights[3 * 0];
    EXPECT_NEAR(bottom[0], 25.0 / 26.0, 1e-12);
    EXPECT_NEAR(bottom[1], 1.0 / 26.0, 1e-12);
    EXPECT_EQ(bottom[2], 0.0);
}

// Each output point must equal the weighted sum, over influences, of point * bindPreMatrix *
// current world matrix. In the bind pose, bindPreMatrix cancels the world matrix, so nothing
// moves.
TEST_F(SkinClusterTest, OutputFollowsLinearBlendSkinning) {
    const MObject skin = bind(3, 2.0);
    MPointArray before;
    MFnMesh(shape).getPoints(before, MSpace::kWorld);
    // In the bind pose every point stays where it was.
    for (int v : {0, 13, 39})
        EXPECT_TRUE(shown(v).isEquivalent(before[static_cast<unsigned int>(v)], 1e-12)) << v;

    // Rotating the middle and root joints takes the chain out of the bind pose before the expected
    // points are built.
    rotateJoint(1, 0, 0, 40);
    rotateJoint(0, 10, 0, 0);
    unsigned int influences = 0;
    const std::vector<double> weights = allWeights(skin, influences);
    MDagPathArray paths;
    MFnSkinCluster(skin).influenceObjects(paths);
    for (unsigned int v = 0; v < 40; ++v) {
        MVector expected;
        for (unsigned int k = 0; k < 3; ++k) {
            const MMatrix bindPre = matrixOf(
                MPlug(skin, SkinClusterAttributes::bindPreMatrix).elementByLogicalIndex(k));
            const MPoint moved = before[v] * bindPre * paths[k].inclusiveMatrix();
            expected += MVector(moved) * weights[3 * v + k];
        }
        EXPECT_TRUE(shown(static_cast<int>(v)).isEquivalent(MPoint(expected), 1e-9))
            << "vertex " << v << ": " << shown(static_cast<int>(v)) << " vs " << MPoint(expected);
    }
    // Moving the root moves everything with it.
    const MPoint previous = shown(21);
    // Translating the root 5 along x moves every joint with it. Because the weights sum to 1,
    // vertex 21 moves by exactly (5, 0, 0).
    ASSERT_TRUE(MPlug(joints[0], TransformAttributes::translateX).setDouble(5.0));
    EXPECT_TRUE(shown(21).isEquivalent(previous + MVector(5, 0, 0), 1e-9));
    // Object space of the shape equals world space here (its transform is the identity).
    EXPECT_TRUE(shown(21, false).isEquivalent(shown(21), 1e-12));
}

// Undoing the bind deletes the skin cluster and the intermediate copy and disconnects inMesh, so
// the shape shows its undeformed points. Redo brings back the same deformation and the same
// weights.
TEST_F(SkinClusterTest, UndoOfTheBindRestoresTheMeshAndRedoTheSkin) {
    const MObject skin = bind(2);
    rotateJoint(1, 0, 0, 30);
    const MPoint deformed = shown(30);
    unsigned int influences = 0;
    const std::vector<double> weights = allWeights(skin, influences);

    ASSERT_TRUE(bindModifier.undoIt());
    EXPECT_EQ(Scene::instance().find("skinCluster1"), nullptr);
    EXPECT_EQ(Scene::instance().find("pCylinder1ShapeOrig"), nullptr);
    EXPECT_FALSE(MPlug(shape, MeshAttributes::inMesh).isDestination());
    // Vertex 30: ring 3 (y = 1), angle 2 pi 6 / 8.
    EXPECT_TRUE(shown(30).isEquivalent(MPoint(0, 1, -1), 1e-12)) << shown(30);

    ASSERT_TRUE(bindModifier.doIt());
    EXPECT_TRUE(shown(30).isEquivalent(deformed, 1e-12));
    EXPECT_EQ(allWeights(skin, influences), weights);
}

// Removing the middle joint leaves matrix elements 0 and 2, so physical 0 names logical 0 and
// physical 1 names logical 2. setWeights takes values vertex-major in the order of the component
// and the influence array. Vertex 3 gets 0.25 on logical 2 and 0.75 on logical 0; vertex 37 gets
// 0.6 and 0.4.
TEST_F(SkinClusterTest, WeightsRoundTripWithPhysicalIndicesOverALogicalGap) {
    const MObject skin = bind(3);
    MDagModifier removal;
    ASSERT_TRUE(removeInfluence(removal, skin, joints[1]));
    EXPECT_EQ(existing(MPlug(skin, SkinClusterAttributes::matrix)), (std::vector<int>{0, 2}));

    MFnSkinCluster fn(skin);
    MIntArray physical;
    physical.append(1); // logical 2
    physical.append(0); // logical 0
    MDoubleArray values;
    for (double w : {0.25, 0.75, 0.6, 0.4})
        values.append(w);
    MDoubleArray old;
    // The last argument receives the replaced weights in the same layout, which is what lets them
    // be written back below.
    ASSERT_TRUE(fn.setWeights(shapePath(), vertices({3, 37}), physical, values, false, &old));
    ASSERT_EQ(old.length(), 4u);

    MDoubleArray back;
    // The component lists vertex 37 first, so its row comes back first.
    ASSERT_TRUE(fn.getWeights(shapePath(), vertices({37, 3}), physical, back));
    EXPECT_EQ(std::vector<double>(back.begin(), back.end()),
              (std::vector<double>{0.6, 0.4, 0.25, 0.75}));
    EXPECT_EQ(weightPlug(skin, 3, 2).asDouble(), 0.25);
    EXPECT_EQ(weightPlug(skin, 3, 0).asDouble(), 0.75);
    EXPECT_EQ(weightPlug(skin, 37, 2).asDouble(), 0.6);
    EXPECT_EQ(existing(weightPlug(skin, 3, 0).array()), (std::vector<int>{0, 2}));

    // Writing back what setWeights reported restores the vertices.
    ASSERT_TRUE(fn.setWeights(shapePath(), vertices({3, 37}), physical, old, false));
    MDoubleArray restored;
    fn.getWeights(shapePath(), vertices({3, 37}), physical, restored);
    EXPECT_EQ(std::vector<double>(restored.begin(), restored.end()),
              std::vector<double>(old.begin(), old.end()));

    // A new influence fills the gap, with no weights.
    MDagModifier addition;
    // Starting at 99 shows that addInfluence overwrites it. The new joint takes the free logical
    // index 1 rather than 3.
    unsigned int index = 99;
    const MObject extra = createDag("joint", "extra");
    ASSERT_TRUE(addInfluence(addition, skin, extra, &index));
    EXPECT_EQ(index, 1u);
    unsigned int count = 0;
    const std::vector<double> all = allWeights(skin, count);
    // Logical indices 0, 1 and 2 are all in use again, so three weights per vertex come back, and
    // the new influence's column is all zero.
    ASSERT_EQ(count, 3u);
    for (unsigned int v = 0; v < 40; ++v)
        EXPECT_EQ(all[3 * v + 1], 0.0) << "vertex " << v;
}

TEST_F(SkinClusterTest, PlugWritesAndBulkWritesSeeTheSameStorage) {
    // With a limit of 1, vertex 5 weighs 1 on joint 0 only, so writing influence 2 adds an element
    // that getWeights with the single index 2 must read.
    const MObject skin = bind(1);
    ASSERT_TRUE(weightPlug(skin, 5, 2).setDouble(0.125));
    MFnSkinCluster fn(skin);
    MDoubleArray weights;
    ASSERT_TRUE(fn.getWeights(shapePath(), vertices({5}), 2, weights));
    EXPECT_EQ(weights[0], 0.125);
    // The transform's path names its shape.
    MDagPath transformPath;
    MDagPath::getAPathTo(transform, transformPath);
    ASSERT_TRUE(fn.getWeights(transformPath, vertices({5}), 2, weights));
    EXPECT_EQ(weights[0], 0.125);

    // Removing an element through a modifier makes it read 0 and leaves the others.
    MDGModifier modifier;
    // The second argument also breaks connections. doIt makes the element read 0, and undoIt
    // brings back 0.125.
    ASSERT_TRUE(modifier.removeMultiInstance(weightPlug(skin, 5, 2), true));
    ASSERT_TRUE(modifier.doIt());
    fn.getWeights(shapePath(), vertices({5}), 2, weights);
    EXPECT_EQ(weights[0], 0.0);
    ASSERT_TRUE(modifier.undoIt());
    fn.getWeights(shapePath(), vertices({5}), 2, weights);
    EXPECT_EQ(weights[0], 0.125);

    // The deformation follows plug writes.
    rotateJoint(0, 0, 0, 90);
    const MPoint before = shown(5);
    // Vertex 5 carried 1 on joint 0 plus 0.125 on joint 2; after these writes it carries 0 and 1,
    // so its shown position must change.
    ASSERT_TRUE(weightPlug(skin, 5, 0).setDouble(0.0));
    ASSERT_TRUE(weightPlug(skin, 5, 2).setDouble(1.0));
    EXPECT_FALSE(shown(5).isEquivalent(before, 1e-6));

    // Whole weight lists read back as arrays of their elements.
    EXPECT_EQ(existing(MPlug(skin, SkinClusterAttributes::weightList)).size(), 40u);
}

// Setting influence 2 of vertex 16 to 0.5 with normalize on scales the other two, so the row sums
// to 1 while their ratio stays as it was.
TEST_F(SkinClusterTest, NormalizeScalesTheOtherInfluences) {
    const MObject skin = bind(3);
    MFnSkinCluster fn(skin);
    MDoubleArray row;
    unsigned int count = 0;
    fn.getWeights(shapePath(), vertices({16}), row, count);
    ASSERT_EQ(count, 3u);
    ASSERT_TRUE(fn.setWeights(shapePath(), vertices({16}), 2, 0.5, true));
    MDoubleArray after;
    fn.getWeights(shapePath(), vertices({16}), after, count);
    EXPECT_NEAR(after[2], 0.5, 1e-12);
    EXPECT_NEAR(after[0] + after[1] + after[2], 1.0, 1e-12);
    EXPECT_NEAR(after[0] / after[1], row[0] / row[1], 1e-12);
}

// A complete component names all 40 vertices without listing them. Each vertex gets a full weight
// on influence v % 3, so vertices 0, 1 and 2 go to joints 0, 1 and 2.
TEST_F(SkinClusterTest, CompleteComponentsAddressEveryVertex) {
    const MObject skin = bind(2);
    MFnSingleIndexedComponent componentFn;
    const MObject all = componentFn.create(MFn::kMeshVertComponent);
    ASSERT_TRUE(componentFn.setCompleteData(40));
    EXPECT_TRUE(componentFn.isComplete());
    EXPECT_EQ(componentFn.elementCount(), 40);
    MFnSkinCluster fn(skin);
    MIntArray influences;
    for (int k = 0; k < 3; ++k)
        influences.append(k);
    MDoubleArray values(40 * 3, 0.0);
    for (unsigned int v = 0; v < 40; ++v)
        values[3 * v + v % 3] = 1.0;
    // Rest positions are taken before any joint moves, so they serve as the reference both before
    // and after the bulk write.
    const MPoint rest[3] = {shown(0), shown(1), shown(2)};
    // Vertex 2 (bottom ring) has no weight on the last joint yet: moving it leaves it alone.
    ASSERT_TRUE(MPlug(joints[2], TransformAttributes::translateZ).setDouble(3.0));
    EXPECT_TRUE(shown(2).isEquivalent(rest[2], 1e-12));
    // After the write, vertex 2 is weighted only to the last joint, which already moved 3 along z.
    // It shows that offset, while vertices 0 and 1 stay put.
    ASSERT_TRUE(fn.setWeights(shapePath(), all, influences, values, false));
    unsigned int count = 0;
    EXPECT_EQ(allWeights(skin, count), std::vector<double>(values.begin(), values.end()));
    // The output follows the bulk write: the vertices given to the last joint move with it.
    EXPECT_TRUE(shown(0).isEquivalent(rest[0], 1e-12));
    EXPECT_TRUE(shown(1).isEquivalent(rest[1], 1e-12));
    EXPECT_TRUE(shown(2).isEquivalent(rest[2] + MVector(0, 0, 3), 1e-12)) << shown(2);
}

// Blend weights live in the separate blendWeights array, indexed by vertex, and a vertex never
// written reads 0. Three values for one vertex do not match and fail.
TEST_F(SkinClusterTest, BlendWeightsGoToTheirOwnArray) {
    const MObject skin = bind();
    MFnSkinCluster fn(skin);
    MDoubleArray values;
    values.append(0.25);
    values.append(1.0);
    ASSERT_TRUE(fn.setBlendWeights(shapePath(), vertices({7, 2}), values));
    MDoubleArray back;
    ASSERT_TRUE(fn.getBlendWeights(shapePath(), vertices({2, 7, 3}), back));
    EXPECT_EQ(std::vector<double>(back.begin(), back.end()), (std::vector<double>{1.0, 0.25, 0.0}));
    const MPlug blend(skin, SkinClusterAttributes::blendWeights);
    EXPECT_EQ(existing(blend), (std::vector<int>{2, 7}));
    EXPECT_EQ(blend.elementByLogicalIndex(7).asDouble(), 0.25);
    // A plug write to element 3 is seen by getBlendWeights, so both paths read the same array.
    ASSERT_TRUE(blend.elementByLogicalIndex(3).setDouble(0.5));
    fn.getBlendWeights(shapePath(), vertices({3}), back);
    EXPECT_EQ(back[0], 0.5);
    MDoubleArray tooMany(3, 0.0);
    EXPECT_FALSE(fn.setBlendWeights(shapePath(), vertices({1}), tooMany));
}

// Each refused call must give kInvalidParameter. The cases are a shape the skin cluster does not
// drive, an influence index not in use, two vertices with one value, vertex 40 on a 40-vertex
// mesh, and a face component.
TEST_F(SkinClusterTest, WeightCallsRefuseWhatDoesNotFit) {
    const MObject skin = bind();
    MFnSkinCluster fn(skin);
    MIntArray one;
    one.append(0);
    MDoubleArray value(1, 1.0);
    MDagPath original;
    MDagPath::getAPathTo(Scene::instance().find("pCylinder1ShapeOrig")->handle(), original);
    struct Case {
        const char* what;
        MStatus status;
    };
    MIntArray missing;
    missing.append(3);
    MFnSingleIndexedComponent faceFn;
    const MObject faces = faceFn.create(MFn::kMeshPolygonComponent);
    faceFn.addElement(0);
    const Case cases[] = {
        {"shape not driven", fn.setWeights(original, vertices({0}), one, value, false)},
        {"no such influence", fn.setWeights(shapePath(), vertices({0}), missing, value, false)},
        {"value count", fn.setWeights(shapePath(), vertices({0, 1}), one, value, false)},
        {"vertex out of range", fn.setWeights(shapePath(), vertices({40}), one, value, false)},
        {"not vertices", fn.setWeights(shapePath(), faces, one, value, false)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.status.statusCode(), MS::kInvalidParameter) << c.what;
    // Rows beyond what index arrays and scene files can name are refused.
    EXPECT_FALSE(weightPlug(skin, 1u << 31, 0).setDouble(1.0));
}

// After joint 1 is removed, each row sums to 1 and keeps joints 0 and 2 in their earlier ratio.
// The cross-multiplied check after[0] * before[2] = after[1] * before[0] holds exactly when that
// ratio is unchanged.
TEST_F(SkinClusterTest, RemovingAnInfluenceGivesItsWeightToTheOthersUntilUndone) {
    const MObject skin = bind(3);
    unsigned int count = 0;
    const std::vector<double> before = allWeights(skin, count);
    MDagModifier removal;
    ASSERT_TRUE(removeInfluence(removal, skin, joints[1]));
    const std::vector<double> after = allWeights(skin, count);
    ASSERT_EQ(count, 2u);
    for (unsigned int v = 0; v < 40; ++v) {
        EXPECT_NEAR(after[2 * v] + after[2 * v + 1], 1.0, 1e-12) << "vertex " << v;
        EXPECT_NEAR(after[2 * v] * before[3 * v + 2], after[2 * v + 1] * before[3 * v], 1e-12);
    }
    // The removed joint's bindPreMatrix element is gone, its logical index reads -1, and a second
    // removal fails.
    EXPECT_FALSE(
        MPlug(skin, SkinClusterAttributes::bindPreMatrix).elementByLogicalIndex(1).isConnected());
    EXPECT_EQ(existing(MPlug(skin, SkinClusterAttributes::bindPreMatrix)),
              (std::vector<int>{0, 2}));
    EXPECT_EQ(influenceLogicalIndex(skin, joints[1]), -1);
    MDagModifier again;
    EXPECT_FALSE(removeInfluence(again, skin, joints[1]));

    // Undo restores the exact weights and index 1, and adding the joint again then fails because
    // it is already an influence.
    ASSERT_TRUE(removal.undoIt());
    EXPECT_EQ(allWeights(skin, count), before);
    EXPECT_EQ(influenceLogicalIndex(skin, joints[1]), 1);
    MDagModifier twice;
    EXPECT_FALSE(addInfluence(twice, skin, joints[1]));
}

// With joint 0 removed, the query lists one weight per remaining matrix element, joint2 and
// joint3. Vertex 16 had half its weight on each of the first two joints, so joint2 now holds all
// of it. Vertex 40 is out of range and a transform is not a skin cluster, so both queries fail.
TEST_F(SkinClusterTest, SkinPercentListsOneWeightPerMatrixElement) {
    const MObject skin = bind(2);
    MDagModifier removal;
    ASSERT_TRUE(removeInfluence(removal, skin, joints[0]));
    SkinPercentQuery query;
    ASSERT_TRUE(querySkinPercent(skin, 16, query));
    EXPECT_EQ(query.influences, (std::vector<std::string>{"joint2", "joint3"}));
    ASSERT_EQ(query.weights.size(), 2u);
    EXPECT_NEAR(query.weights[0], 1.0, 1e-12);
    EXPECT_EQ(query.weights[1], 0.0);
    EXPECT_FALSE(querySkinPercent(skin, 40, query));
    EXPECT_FALSE(querySkinPercent(transform, 0, query));
}

// Each option set must fail with kInvalidParameter and leave no second skin cluster. Each set is
// copied from the one before with one or two fields changed. The other mesh avoids the
// already-bound case, and the last case is left with valid joints and limit but a mesh shape with
// no vertices.
TEST_F(SkinClusterTest, BindRefusesWhatCannotBeBound) {
    bind();
    struct Case {
        const char* what;
        BindSkinOptions options;
    };
    BindSkinOptions again;
    again.joints = joints;
    again.mesh = transform;
    BindSkinOptions none;
    none.mesh = transform;
    BindSkinOptions twice;
    twice.joints = {joints[0], joints[0]};
    twice.mesh = createDag("mesh", "otherShape", createDag("transform", "other"));
    BindSkinOptions noLimit = twice;
    noLimit.joints = {joints[0]};
    noLimit.maxInfluences = 0;
    BindSkinOptions notMesh = noLimit;
    notMesh.maxInfluences = 3;
    notMesh.mesh = joints[2];
    BindSkinOptions empty = notMesh;
    empty.mesh = twice.mesh;
    const Case cases[] = {{"bound already", again}, {"no joints", none},
                          {"joint twice", twice},   {"no influence allowed", noLimit},
                          {"not a mesh", notMesh},  {"no vertices", empty}};
    for (const Case& c : cases) {
        MDagModifier modifier;
        MObject skin;
        const MStatus status = bindSkin(modifier, c.options, skin);
        EXPECT_EQ(status.statusCode(), MS::kInvalidParameter) << c.what;
    }
    EXPECT_EQ(Scene::instance().find("skinCluster2"), nullptr);
}

} // namespace

namespace {

// Positions far out are legal; distances to them may pass the range of doubles, which must
// not turn bind weights into NaN.
TEST(BindWeights, FarBonesGiveFiniteWeightsSummingToOne) {
    // Registers the test node types and empties the scene, since this test runs without the
    // fixture.
    graph_test::registerTestTypes();
    Scene::instance().clear();
    MFnDependencyNode fn;
    const MObject skin = fn.create("skinCluster", "farSkin");
    SkinWeightStorage& storage = skinWeightStorage(*nodeOf(skin));
    // End points at ±1e308 push squared distances far past the largest double.
    const std::vector<BoneSegment> bones = {{{1e308, 1e308, 0}, {-1e308, 1e308, 0}},
                                            {{-1e308, -1e308, 0}, {-1e308, -1e308, 0}},
                                            {{1e300, 0, 0}, {1e300, 0, 0}}};
    const std::vector<double> points = {0, 0, 0, 1e308, 1e308, 1e308, 1e300, 1, 0};
    // Three points, three bones, limit 3 and dropoff 4; the weights go straight into the storage
    // without a bind.
    computeBindWeights(points, bones, 3, 4.0, storage);
    for (unsigned int v = 0; v < 3; ++v) {
        double sum = 0;
        for (unsigned int k = 0; k < 3; ++k) {
            const double w = storage.weight(v, k);
            EXPECT_TRUE(std::isfinite(w)) << "vertex " << v << " bone " << k;
            sum += w;
        }
        EXPECT_NEAR(sum, 1.0, 1e-12) << "vertex " << v;
    }
    // The third bone is the only one at a finite distance from the first and last points.
    EXPECT_EQ(storage.weight(0, 2), 1.0);
    EXPECT_EQ(storage.weight(2, 2), 1.0);
    // Clears the scene again so the node made here does not reach later tests.
    Scene::instance().clear();
}

} // namespace
