#pragma once

#include <maya/MFnAttribute.h>

// Attributes made of child attributes. Children are added before the compound is added to
// a node type; adding the compound adds its children with it.
class MFnCompoundAttribute : public MFnAttribute {
public:
    MFnCompoundAttribute() = default;
    explicit MFnCompoundAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kCompoundAttribute; }

    MObject create(const MString& fullName, const MString& briefName, MStatus* status = nullptr);
    // Fails with kInvalidParameter when the child already has a parent, is this compound or
    // one of its ancestors, or the tree would become too deep.
    MStatus addChild(const MObject& child);
    MStatus removeChild(const MObject& child);
    unsigned int numChildren(MStatus* status = nullptr) const;
    MObject child(unsigned int index, MStatus* status = nullptr) const;
};
