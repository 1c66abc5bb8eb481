#pragma once

#include <maya/MFnDagNode.h>
#include <maya/MSpace.h>
#include <maya/MVector.h>

// Function set on transforms (and joints): translate, rotate (radians here; the "rotate"
// attribute holds degrees, x then y then z) and scale.
class MFnTransform : public MFnDagNode {
public:
    MFnTransform() = default;
    explicit MFnTransform(const MObject& object, MStatus* status = nullptr);
    explicit MFnTransform(const MDagPath& path, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kTransform; }

    // A transform below parent (the world when null), made straight in the scene.
    MObject create(const MObject& parent = MObject::kNullObj, MStatus* status = nullptr);

    // kTransform/kObject: the "translate" value; kWorld: the world position of the origin.
    MVector getTranslation(MSpace::Space space, MStatus* status = nullptr) const;
    MVector translation(MSpace::Space space, MStatus* status = nullptr) const {
        return getTranslation(space, status);
    }
    MStatus setTranslation(const MVector& vector, MSpace::Space space);
    MStatus translateBy(const MVector& vector, MSpace::Space space);

    // Host extension: rotation angles in radians, applied x, then y, then z.
    MStatus getRotation(double rotation[3]) const;
    MStatus setRotation(const double rotation[3]);
    MStatus getScale(double scale[3]) const;
    MStatus setScale(const double scale[3]);
    // The local matrix from translate, rotate and scale.
    MMatrix transformation(MStatus* status = nullptr) const;
};
