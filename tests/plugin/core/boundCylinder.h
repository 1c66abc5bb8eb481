/*
 * Builds a skinned test cylinder in the scene and gives plug accessors for its skin cluster. The
 * constructor creates the transform and then two identical meshes from createMesh, marking the
 * first one intermediate. It then creates the joint chain and the skin cluster. Last, it wires
 * everything in one MDGModifier, whose doIt applies all the connections and bind matrices
 * together. The weight and blend-weight helpers go through plug, so a wrong plug name becomes a
 * test failure that carries that name.
 */
#pragma once

// A cylinder bound to a chain of joints along its axis, made with the host API the way a bind
// sets it up: the shape shows the skin cluster's output, an intermediate "Orig" shape (the
// first child of the transform, so lookups have to skip it) feeds the skin cluster, joint k
// drives "matrix[k]" and "bindPreMatrix[k]" holds its inverse world matrix at bind time.
// Weights are set by the test.

#include <maya/MDGModifier.h>
#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMatrixData.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MIntArray.h>
#include <maya/MPointArray.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace layers_test {

struct BoundCylinder {
    // Eight points per ring and five rings, one unit apart, give 8 * 5 = 40 vertices, numbered
    // ring * SIDES + side.
    static constexpr int SIDES = 8;
    static constexpr int RINGS = 5;
    static constexpr unsigned int VERTEX_COUNT = SIDES * RINGS;

    MObject transform;
    MObject orig;
    MObject shape;
    MObject skinCluster;
    std::vector<MObject> joints;

    explicit BoundCylinder(int jointCount = 3) {
        transform = MFnTransform().create();
        orig = createMesh(transform);
        MFnDagNode(orig).setIntermediateObject(true);
        shape = createMesh(transform);

        MObject parent;
        // Each joint is parented to the one before it, so the translations add up. With the
        // default three joints they sit at world y = -2, 0 and 2, which are the bottom, middle and
        // top rings.
        for (int k = 0; k < jointCount; ++k) {
            MObject joint = MFnDagNode().create("joint", parent);
            MFnTransform(joint).setTranslation(MVector(0.0, k == 0 ? -2.0 : 2.0, 0.0),
                                               MSpace::kTransform);
            joints.push_back(joint);
            parent = joint;
        }
        skinCluster = MFnDependencyNode().create("skinCluster");

        MDGModifier modifier;
        modifier.connect(plug(orig, "outMesh"), plug(skinCluster, "input[0].inputGeometry"));
        modifier.connect(plug(skinCluster, "outputGeometry[0]"), plug(shape, "inMesh"));
        for (int k = 0; k < jointCount; ++k) {
            const std::string index = "[" + std::to_string(k) + "]";
            modifier.connect(plug(joints[k], "worldMatrix[0]"),
                             plug(skinCluster, ("matrix" + index).c_str()));
            MDagPath path;
            MDagPath::getAPathTo(joints[k], path);
            // The inverse is read from the joint's world matrix as it stands now, so this must run
            // after every translation above has been set.
            modifier.newPlugValue(plug(skinCluster, ("bindPreMatrix" + index).c_str()),
                                  MFnMatrixData().create(path.inclusiveMatrixInverse()));
        }
        // Nothing is connected or set before this call, and EXPECT records a failure without
        // leaving the constructor.
        EXPECT_EQ(modifier.doIt(), MS::kSuccess);
    }

    static MPlug plug(const MObject& node, const char* name) {
        MStatus status;
        const MPlug result = MFnDependencyNode(node).findPlug(name, false, &status);
        // The name is streamed into the failure message, so a failed lookup says which plug it
        // was.
        EXPECT_EQ(status, MS::kSuccess) << name;
        return result;
    }

    // For vertex 3 and influence 1, this looks up "weightList[3].weights[1]" on the skin cluster.
    MPlug weightPlug(unsigned int vertex, unsigned int influence) const {
        const std::string name =
            "weightList[" + std::to_string(vertex) + "].weights[" + std::to_string(influence) + "]";
        return plug(skinCluster, name.c_str());
    }
    void setWeight(unsigned int vertex, unsigned int influence, double value) const {
        EXPECT_EQ(weightPlug(vertex, influence).setDouble(value), MS::kSuccess);
    }
    double weight(unsigned int vertex, unsigned int influence) const {
        return weightPlug(vertex, influence).asDouble();
    }
    double blendWeight(unsigned int vertex) const {
        return plug(skinCluster, ("blendWeights[" + std::to_string(vertex) + "]").c_str())
            .asDouble();
    }

private:
    static MObject createMesh(const MObject& parent) {
        MPointArray points;
        for (int ring = 0; ring < RINGS; ++ring) {
            for (int side = 0; side < SIDES; ++side) {
                const double angle = 2.0 * M_PI * side / SIDES;
                // Side s sits at angle 2πs/8 on the unit circle, so side 2 is at (0, y, 1), and
                // ring r sits at height -2 + r.
                points.append(MPoint(std::cos(angle), -2.0 + ring, std::sin(angle)));
            }
        }
        MIntArray counts;
        MIntArray connects;
        // RINGS - 1 bands of SIDES quads make 4 * 8 = 32 faces.
        for (int ring = 0; ring + 1 < RINGS; ++ring) {
            for (int side = 0; side < SIDES; ++side) {
                // The modulo closes each ring: for ring 0, side 7, the quad is 7, 0, 8, 15.
                const int next = (side + 1) % SIDES;
                counts.append(4);
                for (const int v : {ring * SIDES + side, ring * SIDES + next,
                                    (ring + 1) * SIDES + next, (ring + 1) * SIDES + side})
                    connects.append(v);
            }
        }
        MStatus status;
        const MObject mesh =
            MFnMesh().create(static_cast<int>(points.length()), static_cast<int>(counts.length()),
                             points, counts, connects, parent, &status);
        EXPECT_EQ(status, MS::kSuccess);
        return mesh;
    }
};

} // namespace layers_test
