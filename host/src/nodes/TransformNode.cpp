/*
 * Builds the "transform" node type, whose three keyable point attributes (translate, rotate in
 * degrees, scale) feed one computed local "matrix". initializeTransform creates the attributes and
 * declares that each affects the matrix. compute reads them, turns the rotation into radians and
 * passes all three to composeTransform, which writes scale times rotation into the upper 3x3 block
 * and translation into the bottom row. A static installer registers the type with the Registry,
 * and makeTransformBehaviour gives out the same node class for other types.
 */
#include "TransformNode.h"

#include "../graph/BaseTypes.h"
#include "../graph/Registry.h"

#include <maya/MDataBlock.h>
#include <maya/MDataHandle.h>
#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MPlug.h>
#include <maya/MPxNode.h>

#include <cmath>

namespace host_detail {

MObject TransformAttributes::translate, TransformAttributes::translateX,
    TransformAttributes::translateY, TransformAttributes::translateZ;
MObject TransformAttributes::rotate, TransformAttributes::rotateX, TransformAttributes::rotateY,
    TransformAttributes::rotateZ;
MObject TransformAttributes::scale, TransformAttributes::scaleX, TransformAttributes::scaleY,
    TransformAttributes::scaleZ;

// Example: scale (2,1,1), no rotation and translate (5,0,0) give row 0 = (2,0,0) and row 3 =
// (5,0,0,1), so the row vector (1,0,0,1) maps to (7,0,0,1).
MMatrix composeTransform(const double translate[3], const double rotateRadians[3],
                         const double scale[3]) {
    const double cx = std::cos(rotateRadians[0]), sx = std::sin(rotateRadians[0]);
    const double cy = std::cos(rotateRadians[1]), sy = std::sin(rotateRadians[1]);
    const double cz = std::cos(rotateRadians[2]), sz = std::sin(rotateRadians[2]);
    // Rx * Ry * Rz written out: rows are the images of the x, y and z axes.
    const double rotation[3][3] = {
        {cy * cz, cy * sz, -sy},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    // MMatrix starts as the identity, so the fourth column keeps 0,0,0,1 and only the 3x3 block
    // and the bottom row need writing.
    MMatrix result;
    // Scaling row r stretches the image of axis r, so scale acts along the local axes before the
    // rotation.
    for (unsigned int row = 0; row < 3; ++row) {
        for (unsigned int col = 0; col < 3; ++col)
            result[row][col] = scale[row] * rotation[row][col];
    }
    // For row vectors (v * M), translation sits in the bottom row.
    for (unsigned int col = 0; col < 3; ++col)
        result[3][col] = translate[col];
    return result;
}

namespace {

// The rotate attribute holds degrees; compute multiplies by this factor to get the radians that
// composeTransform expects.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

class TransformNode : public MPxNode {
public:
    MStatus compute(const MPlug& plug, MDataBlock& data) override {
        // Only the matrix plug is computed here; kUnknownParameter tells the caller that this node
        // computes no other plug.
        if (plug != BaseAttributes::matrix)
            return MS::kUnknownParameter;
        double translate[3], rotate[3], scale[3];
        read(data, TransformAttributes::translate, translate, 1.0);
        // Only rotate is scaled; translate and scale pass through with a factor of 1.
        read(data, TransformAttributes::rotate, rotate, kRadiansPerDegree);
        read(data, TransformAttributes::scale, scale, 1.0);
        data.outputValue(BaseAttributes::matrix).set(composeTransform(translate, rotate, scale));
        // The plug stays clean until an input listed through attributeAffects dirties it again.
        data.setClean(plug);
        return MS::kSuccess;
    }

private:
    // Reads the parent compound as a double3, so one handle yields all three children, each
    // multiplied by factor.
    static void read(MDataBlock& data, const MObject& attribute, double out[3], double factor) {
        const double3& values = data.inputValue(attribute).asDouble3();
        for (unsigned int i = 0; i < 3; ++i)
            out[i] = values[i] * factor;
    }
};

// createPoint makes a compound with three double children. The default is set on the parent and
// again on each child, so a child read alone agrees with the parent. The children are returned
// through the array for the TransformAttributes statics.
MObject point(const char* name, const char* shortName, double defaultValue, MObject children[3]) {
    MFnNumericAttribute fn;
    MObject attribute = fn.createPoint(name, shortName);
    fn.setDefault(defaultValue, defaultValue, defaultValue);
    fn.setKeyable(true);
    MFnCompoundAttribute compound(attribute);
    for (unsigned int i = 0; i < 3; ++i) {
        children[i] = compound.child(i);
        MFnNumericAttribute child(children[i]);
        child.setDefault(defaultValue);
        child.setKeyable(true);
    }
    return attribute;
}

MStatus initializeTransform() {
    MObject t[3], r[3], s[3];
    TransformAttributes::translate = point("translate", "t", 0.0, t);
    TransformAttributes::rotate = point("rotate", "r", 0.0, r);
    TransformAttributes::scale = point("scale", "s", 1.0, s);
    TransformAttributes::translateX = t[0];
    TransformAttributes::translateY = t[1];
    TransformAttributes::translateZ = t[2];
    TransformAttributes::rotateX = r[0];
    TransformAttributes::rotateY = r[1];
    TransformAttributes::rotateZ = r[2];
    TransformAttributes::scaleX = s[0];
    TransformAttributes::scaleY = s[1];
    TransformAttributes::scaleZ = s[2];
    // Only the three parents are added, because their children come with the compound. The loop
    // stops at the first failing call and returns its status, and attributes added before that
    // remain added.
    for (const MObject* attribute : {&TransformAttributes::translate, &TransformAttributes::rotate,
                                     &TransformAttributes::scale}) {
        MStatus status = MPxNode::addAttribute(*attribute);
        if (status)
            status = MPxNode::attributeAffects(*attribute, BaseAttributes::matrix);
        if (!status)
            return status;
    }
    return MS::kSuccess;
}

void install(Registry& registry) {
    NodeTypeDefinition type;
    type.name = "transform";
    type.id = MTypeId(0x5846524d);
    type.apiType = MFn::kTransform;
    type.parentName = "dagNode";
    type.creator = [] { return new TransformNode(); };
    type.initialize = initializeTransform;
    registry.defineNodeType(type);
}

// A namespace-scope static, so install runs through BuiltinNodeTypes::Installer without any
// explicit call.
BuiltinNodeTypes::Installer installer(10, install);

} // namespace

// Joints compute their matrix the same way; the joint type reuses the behaviour.
MPxNode* makeTransformBehaviour() {
    return new TransformNode();
}

} // namespace host_detail
