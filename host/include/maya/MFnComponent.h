#pragma once

#include <maya/MFnBase.h>
#include <maya/MWeight.h>

// Function set on components (sets of vertices, edges or faces).
class MFnComponent : public MFnBase {
public:
    MFnComponent() = default;
    explicit MFnComponent(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kComponent; }

    int elementCount(MStatus* status = nullptr) const;
    bool isEmpty(MStatus* status = nullptr) const { return elementCount(status) == 0; }
    MFn::Type componentType(MStatus* status = nullptr) const;
    bool hasWeights(MStatus* status = nullptr) const;
    // Weight of element i (influence 1 when the component has no weights).
    MWeight weight(int index, MStatus* status = nullptr) const;
    MStatus setWeight(int index, const MWeight& weight);
    // A complete component stands for every element of its kind on its object.
    bool isComplete(MStatus* status = nullptr) const;
    MStatus setComplete(bool complete);
};
