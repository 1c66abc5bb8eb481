// Where an exported character comes back: skinned meshes whose transforms move, scale, turn or
// mirror them (read from other formats, or bound in the shell) keep their world positions at
// the bind pose through glTF and back, with their vertex count, weights and face winding.

#include "gltfTestScene.h"

#include "commands/UndoQueue.h"
#include "geometry/meshShapeOf.h"
#include "graph/Scene.h"

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MDoubleArray.h>
#include <maya/MFnMesh.h>
#include <maya/MFnSkinCluster.h>
#include <maya/MIntArray.h>
#include <maya/MMatrix.h>
#include <maya/MPointArray.h>

#include <cmath>
#include <map>

namespace gltf_test {

namespace {

// What a skinned mesh shows at the bind pose.
struct Shown {
    // Exports skinned meshes to glTF, clears the scene, imports the file back and compares what
    // each mesh shows at the bind pose. Shown holds world and object points, polygon counts and
    // vertex lists, the shape's world matrix and the nonzero weights by joint name; showing fills
    // it using the scene's first skin cluster. Meshes come from files of other formats, with their
    // weights first scaled to sum to 1, or are built and bound by script. Each is checked for
    // position within a size-relative tolerance, weights within float or 8-bit precision, and
    // triangle facing. Two further tests check which poses and which short weights make the export
    // warn.
    std::vector<MPoint> world;
    std::vector<std::map<std::string, double>> weights; // per vertex, by joint name
    // Polygon vertex counts and their flattened vertex indices, as getVertices returns them.
    // expectSameFacing reads the imported list three indices per triangle.
    std::vector<int> counts, connects;
    // Points before the transform, which expectSameFacing combines with worldMatrix to get each
    // polygon's facing in the scene.
    std::vector<MPoint> object;
    MMatrix worldMatrix;
};

class GltfExportPlacement : public InterchangeTest {
protected:
    // A missing shape adds a failure naming the transform and returns an empty path.
    MDagPath shapePath(const std::string& transform) const {
        MDagPath path;
        EXPECT_TRUE(MDagPath::getAPathTo(host_detail::meshShapeOf(node(transform)), path))
            << transform;
        return path;
    }

    // Returns the first skin cluster in the scene's node order, so a scene holding several would
    // use whichever comes first. Adds a failure and returns a null object when there is none.
    MObject skinCluster() const {
        for (const auto& each : host_detail::Scene::instance().nodes()) {
            const MObject object = host_detail::ObjectAccess::wrap(each.get());
            if (object.hasFn(MFn::kSkinClusterFilter))
                return object;
        }
        ADD_FAILURE() << "no skin cluster";
        return MObject();
    }

    Shown showing(const std::string& transform) const {
        Shown out;
        const MDagPath path = shapePath(transform);
        MFnMesh mesh(path);
        MPointArray points;
        EXPECT_TRUE(mesh.getPoints(points, MSpace::kWorld));
        for (unsigned int i = 0; i < points.length(); ++i)
            out.world.push_back(points[i]);
        EXPECT_TRUE(mesh.getPoints(points, MSpace::kObject));
        for (unsigned int i = 0; i < points.length(); ++i)
            out.object.push_back(points[i]);
        MIntArray counts, connects;
        EXPECT_TRUE(mesh.getVertices(counts, connects));
        for (unsigned int i = 0; i < counts.length(); ++i)
            out.counts.push_back(counts[i]);
        for (unsigned int i = 0; i < connects.length(); ++i)
            out.connects.push_back(connects[i]);
        out.worldMatrix = path.inclusiveMatrix();

        MFnSkinCluster skin(skinCluster());
        MDagPathArray influences;
        skin.influenceObjects(influences);
        MDoubleArray weights;
        unsigned int count = 0;
        // getWeights gives count values per vertex in influence order, so vertex v and influence k
        // sit at v * count + k.
        EXPECT_TRUE(skin.getWeights(path, MObject(), weights, count));
        out.weights.resize(out.world.size());
        for (std::size_t v = 0; v < out.world.size(); ++v) {
            for (unsigned int k = 0; k < count; ++k) {
                const double w = weights[unsigned(v * count + k)];
                if (w != 0.0)
                    out.weights[v][influences[k].partialPathName().asChar()] = w;
            }
        }
        return out;
    }

    // Scales every row of weights to sum to 1, so that the bind pose shows the mesh's own
    // points (files often store weights that fall a little short).
    void normalizeWeights(const std::string& transform) {
        MFnSkinCluster skin(skinCluster());
        const MDagPath path = shapePath(transform);
        MDoubleArray weights;
        unsigned int count = 0;
        ASSERT_TRUE(skin.getWeights(path, MObject(), weights, count));
        // Each row holds count weights. A row that sums to 0 is left unchanged, which avoids
        // dividing by zero. For example, 0.3 and 0.5 sum to 0.8 and become 0.375 and 0.625.
        for (unsigned int row = 0; row * count < weights.length(); ++row) {
            double sum = 0.0;
            for (unsigned int k = 0; k < count; ++k)
                sum += weights[row * count + k];
            for (unsigned int k = 0; sum > 0.0 && k < count; ++k)
                weights[row * count + k] /= sum;
        }
        MIntArray all;
        for (unsigned int k = 0; k < count; ++k)
            all.append(int(k));
        // All influence indices are written back at once, with normalization off since each row
        // now sums to 1.
        ASSERT_TRUE(skin.setWeights(path, MObject(), all, weights, false));
    }

    // messages is emptied first, so warned looks only at this round trip. The scene is cleared
    // between export and import, so everything shown afterwards comes from the file.
    void roundTrip(const std::string& path, const std::string& options) {
        messages.clear();
        ASSERT_TRUE(run("file -export \"" + path + "\" -options \"" + options + "\""));
        host_commands::UndoQueue::instance().flush();
        host_detail::Scene::instance().clear();
        ASSERT_TRUE(run("file -import \"" + path + "\""));
    }

    // Counts only lines that start with the warning prefix and contain part anywhere.
    bool warned(const std::string& part) const {
        for (const std::string& line : lines()) {
            if (line.find("// Warning: ") == 0 && line.find(part) != std::string::npos)
                return true;
        }
        return false;
    }
};

// Returns the diagonal length of the axis-aligned box around the points. It reads front(), so
// points must not be empty.
double sizeOf(const std::vector<MPoint>& points) {
    MPoint low = points.front(), high = points.front();
    for (const MPoint& p : points) {
        low = MPoint(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = MPoint(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    return (high - low).length();
}

void expectSamePlace(const Shown& before, const Shown& after) {
    ASSERT_EQ(after.world.size(), before.world.size());
    // The tolerance scales with the model: a model 200 units across allows 0.02 of drift, so
    // centimetre files and unit-sized rigs share one check.
    const double limit = 1e-4 * sizeOf(before.world);
    double worst = 0.0;
    for (std::size_t v = 0; v < before.world.size(); ++v)
        worst = std::max(worst, (after.world[v] - before.world[v]).length());
    EXPECT_LE(worst, limit) << "model size " << sizeOf(before.world);
}

// Float weights within float precision; quantized ones within one step of 1/255, every
// vertex's steps adding up to exactly 255.
void expectSameWeights(const Shown& before, const Shown& after, bool unorm8) {
    ASSERT_EQ(after.weights.size(), before.weights.size());
    for (std::size_t v = 0; v < before.weights.size(); ++v) {
        // The map is the union of both sides' joints, so a joint that gains or loses weight is
        // compared against 0.
        std::map<std::string, double> joints = before.weights[v];
        joints.insert(after.weights[v].begin(), after.weights[v].end());
        long steps = 0;
        for (const auto& joint : joints) {
            const auto was = before.weights[v].find(joint.first);
            const auto is = after.weights[v].find(joint.first);
            const double a = was == before.weights[v].end() ? 0.0 : was->second;
            const double b = is == after.weights[v].end() ? 0.0 : is->second;
            // 8-bit weights may move by one step of 1/255 plus a tiny margin for rounding, and
            // float weights by 1e-6.
            EXPECT_LE(std::fabs(b - a), unorm8 ? 1.0 / 255.0 + 1e-12 : 1e-6)
                << v << " " << joint.first;
            if (unorm8) {
                // Each imported 8-bit weight must be a whole number of steps, and one vertex's
                // steps must add to 255. For example, 0.25 and 0.75 could return as 64 and 191
                // steps, each within one step, summing to 255.
                EXPECT_NEAR(b * 255.0, std::round(b * 255.0), 1e-9) << v << " " << joint.first;
                steps += std::lround(b * 255.0);
            }
        }
        if (unorm8)
            EXPECT_EQ(steps, 255) << v;
    }
}

// Each polygon's triangles in the file face the way the polygon faces in the scene (its
// normal carried by the inverse transpose of its world matrix).
void expectSameFacing(const Shown& before, const Shown& after) {
    // Normals are carried by the inverse transpose, so uneven scale keeps them perpendicular to
    // the surface and a mirror flips them along with the winding.
    const MMatrix normalMatrix = before.worldMatrix.inverse().transpose();
    std::size_t corner = 0, triangle = 0;
    for (int count : before.counts) {
        const int* polygon = before.connects.data() + corner;
        MVector normal;
        // Fan-sums cross products from the polygon's first corner, giving a vector along its
        // facing.
        for (int i = 1; i + 1 < count; ++i) {
            normal +=
                (before.object[std::size_t(polygon[i])] - before.object[std::size_t(polygon[0])]) ^
                (before.object[std::size_t(polygon[i + 1])] -
                 before.object[std::size_t(polygon[0])]);
        }
        normal = normal * normalMatrix;
        // Imported triangles are taken in the fan order of the source polygons, so the triangle
        // counter advances in step with them. Each triangle's world-space cross product must point
        // within 90 degrees of the source normal.
        for (int i = 1; i + 1 < count; ++i, ++triangle) {
            ASSERT_LT(3 * triangle + 2, after.connects.size());
            const int* t = after.connects.data() + 3 * triangle;
            const MVector facing =
                (after.world[std::size_t(t[1])] - after.world[std::size_t(t[0])]) ^
                (after.world[std::size_t(t[2])] - after.world[std::size_t(t[0])]);
            EXPECT_GT(facing * normal, 0.0) << "polygon corner " << corner << " triangle " << i;
        }
        corner += std::size_t(count);
    }
    // Every imported index must be used up, which means exactly count - 2 triangles per source
    // polygon.
    EXPECT_EQ(3 * triangle, after.connects.size());
}

struct ModelCase {
    const char* file;
    const char* transform; // of the skinned mesh
    bool fourInfluences;   // at most four per vertex: limiting to four changes nothing
};

// The paths are relative to the models directory that the import below prefixes, and each comment
// says what that model's mesh transform does.
const ModelCase kModels[] = {
    {"FBX/huesitos.fbx", "Cylinder", true},             // centimetres, z up turned to y up
    {"FBX/animation_with_skeleton.fbx", "Cube", false}, // uneven scale, file posed off bind
    {"Collada/box_nested_animation.dae", "Cube", true}, // turned and moved
    {"MD5/SimpleCube.md5mesh", "_MD5_Mesh_", true},     // turned
};

// Each model runs with float weights, 8-bit weights, and 8-bit weights limited to four influences.
// The limited run is skipped where fourInfluences is false, since limiting could change those
// weights.
TEST_F(GltfExportPlacement, ModelsFromOtherFormatsKeepTheirPlaceAtBind) {
    for (const ModelCase& model : kModels) {
        for (const char* options :
             {"weights=float", "weights=unorm8", "maxInfluences=4;weights=unorm8"}) {
            SCOPED_TRACE(std::string(model.file) + " " + options);
            const bool limited = std::string(options).find("maxInfluences") != std::string::npos;
            if (limited && !model.fourInfluences)
                continue;
            host_commands::UndoQueue::instance().flush();
            host_detail::Scene::instance().clear();
            ASSERT_TRUE(
                run("file -import \"/usr/share/assimp/models/" + std::string(model.file) + "\""));
            // Weights are normalized first, so the bind pose shows the mesh's own points and no
            // short-weight warning is expected.
            normalizeWeights(model.transform);
            host_commands::UndoQueue::instance().flush();
            const Shown before = showing(model.transform);
            // A mesh transform at the identity would pass without exercising placement, so such a
            // model fails the case.
            ASSERT_FALSE(before.worldMatrix.isEquivalent(MMatrix(), 1e-3))
                << "the case tests nothing";
            roundTrip(file("model.glb"), options);
            EXPECT_FALSE(warned("pose")) << ::testing::PrintToString(lines());
            EXPECT_FALSE(warned("do not sum to 1")) << ::testing::PrintToString(lines());
            const Shown after = showing(model.transform);
            expectSamePlace(before, after);
            expectSameWeights(before, after,
                              std::string(options).find("unorm8") != std::string::npos);
        }
    }
}

struct RigCase {
    const char* name;
    const char* beforeBinding;
    const char* afterBinding;
};

// Edits before binding become part of the bind. Edits after it move the bound mesh, including
// uneven and negative scale that mirror it.
const RigCase kRigs[] = {
    {"moved, turned and scaled, then bound",
     "setAttr arm.translate 3 -1 2; setAttr arm.rotate 20 30 40; setAttr arm.scale 2 2 2;", ""},
    {"bound, then moved and scaled unevenly", "",
     "setAttr arm.translate 5 0 -4; setAttr arm.scale 1 3 0.5;"},
    {"mirrored", "setAttr arm.translate 1 2 3; setAttr arm.scale -1 1 1;", ""},
    {"mirrored after binding, turned", "", "setAttr arm.rotate 0 90 0; setAttr arm.scale 1 1 -2;"},
};

TEST_F(GltfExportPlacement, RigsBoundInTheShellKeepTheirPlaceAndFacing) {
    for (const RigCase& rig : kRigs) {
        for (const char* options : {"weights=float", "weights=unorm8"}) {
            SCOPED_TRACE(std::string(rig.name) + " " + options);
            host_commands::UndoQueue::instance().flush();
            host_detail::Scene::instance().clear();
            // A cylinder of radius 1 and height 6 with four spans, bound to joints at y = -3, 0
            // and 3 with at most three influences, with each rig's edits placed before or after
            // the bind.
            ASSERT_TRUE(run("polyCylinder -r 1 -h 6 -sx 8 -sy 4 -n arm;" +
                            std::string(rig.beforeBinding) +
                            "select -cl; joint -p 0 -3 0 -n shoulder; joint -p 0 0 0 -n elbow;"
                            "joint -p 0 3 0 -n wrist;"
                            "skinCluster -tsb -mi 3 -n armSkin shoulder elbow wrist arm;" +
                            rig.afterBinding));
            const Shown before = showing("arm");
            roundTrip(file("arm.gltf"), options);
            EXPECT_FALSE(warned("pose")) << ::testing::PrintToString(lines());
            EXPECT_FALSE(warned("do not sum to 1")) << ::testing::PrintToString(lines());
            const Shown after = showing("arm");
            expectSamePlace(before, after);
            expectSameWeights(before, after, std::string(options) == "weights=unorm8");
            expectSameFacing(before, after);
        }
    }
}

// The pose cannot keep its shape through glTF when the mesh's transform does not commute
// with it; at the bind pose, or with the mesh's transform at the identity, nothing is lost.
TEST_F(GltfExportPlacement, APoseThatTheMeshTransformChangesIsReported) {
    // A warning is expected only when the mesh is moved or unevenly scaled and the elbow is also
    // turned off its bind. Either change alone, or a uniform scale with the turn, gives none.
    struct Case {
        const char* edits;
        bool warns;
    } cases[] = {
        {"", false},
        {"setAttr elbow.rotateZ 40;", false},
        {"setAttr arm.translate 2 0 0;", false},
        {"setAttr arm.scale 2 2 2; setAttr elbow.rotateZ 40;", false}, // uniform scale commutes
        {"setAttr arm.translate 2 0 0; setAttr elbow.rotateZ 40;", true},
        {"setAttr arm.scale 1 2 1; setAttr elbow.rotateZ 40;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edits);
        host_commands::UndoQueue::instance().flush();
        host_detail::Scene::instance().clear();
        ASSERT_TRUE(run("polyCylinder -r 1 -h 6 -sx 8 -sy 4 -n arm; select -cl;"
                        "joint -p 0 -3 0 -n shoulder; joint -p 0 0 0 -n elbow;"
                        "joint -p 0 3 0 -n wrist; skinCluster -tsb -n armSkin shoulder elbow "
                        "wrist arm;" +
                        std::string(c.edits)));
        messages.clear();
        ASSERT_TRUE(run("file -export \"" + file("arm.glb") + "\""));
        EXPECT_EQ(warned("armShape: the current pose is written as joint transforms"), c.warns)
            << ::testing::PrintToString(lines());
    }
}

// Weights that fall short of 1 stay where they were only when the export renormalizes them
// or the mesh's transform does not move its origin.
TEST_F(GltfExportPlacement, ShortWeightsUnderAMovedMeshAreReported) {
    // Going by the cases, unorm16 and maxInfluences=4 count as exports that renormalize. A uniform
    // scale leaves the origin in place, so it does not warn even with float weights.
    struct Case {
        const char* edits;
        const char* options;
        bool warns;
    } cases[] = {
        {"", "weights=float", false},
        {"setAttr arm.translate 0 1 0;", "weights=float", true},
        {"setAttr arm.translate 0 1 0;", "weights=unorm16", false},
        {"setAttr arm.translate 0 1 0;", "maxInfluences=4", false},
        {"setAttr arm.scale 2 2 2;", "weights=float", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edits) + c.options);
        host_commands::UndoQueue::instance().flush();
        host_detail::Scene::instance().clear();
        // Normalization is turned off, and vertex 12 is given weights 0, 0.5 and 0, so its weights
        // sum to 0.5; it is the one vertex the warning counts.
        ASSERT_TRUE(run("polyCylinder -r 1 -h 6 -sx 8 -sy 4 -n arm; select -cl;"
                        "joint -p 0 -3 0 -n shoulder; joint -p 0 0 0 -n elbow;"
                        "joint -p 0 3 0 -n wrist; skinCluster -tsb -n armSkin shoulder elbow "
                        "wrist arm; setAttr armSkin.normalizeWeights 0;"
                        "setAttr armSkin.weightList[12].weights[0] 0;"
                        "setAttr armSkin.weightList[12].weights[1] 0.5;"
                        "setAttr armSkin.weightList[12].weights[2] 0;" +
                        std::string(c.edits)));
        messages.clear();
        ASSERT_TRUE(run("file -export \"" + file("arm.glb") + "\" -options \"" +
                        std::string(c.options) + "\""));
        EXPECT_EQ(warned("armShape: 1 vertices have weights that do not sum to 1"), c.warns)
            << ::testing::PrintToString(lines());
    }
}

} // namespace

} // namespace gltf_test
