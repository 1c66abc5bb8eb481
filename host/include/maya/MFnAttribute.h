#pragma once

#include <maya/MFnBase.h>
#include <maya/MString.h>

// Function set on attributes: names and the flags that say how a node's value behaves
// (stored in scenes, connectable, internal to the node, an array, ...). Flags can be
// changed only before the attribute is added to a node type.
class MFnAttribute : public MFnBase {
public:
    enum DisconnectBehavior { kDelete, kReset, kNothing };

    MFnAttribute() = default;
    explicit MFnAttribute(const MObject& object, MStatus* status = nullptr);
    MFn::Type type() const override { return MFn::kAttribute; }

    MString name() const;
    MString shortName() const;
    // The compound this attribute is a child of, or the null object.
    MObject parent(MStatus* status = nullptr) const;

    bool isReadable() const;
    bool isWritable() const;
    bool isConnectable() const;
    bool isStorable() const;
    bool isKeyable() const;
    bool isHidden() const;
    bool isArray() const;
    bool isInternal() const;
    bool isCached() const;
    bool indexMatters() const;
    bool usesArrayDataBuilder() const;
    DisconnectBehavior disconnectBehavior() const;

    MStatus setReadable(bool state);
    MStatus setWritable(bool state);
    MStatus setConnectable(bool state);
    MStatus setStorable(bool state);
    MStatus setKeyable(bool state);
    MStatus setHidden(bool state);
    MStatus setArray(bool state);
    MStatus setInternal(bool state);
    MStatus setCached(bool state);
    MStatus setIndexMatters(bool state);
    MStatus setUsesArrayDataBuilder(bool state);
    MStatus setAffectsAppearance(bool state);
    MStatus setChannelBox(bool state);
    MStatus setDisconnectBehavior(DisconnectBehavior behavior);

protected:
    // Makes a new attribute of this function set's kind and attaches the function set to it.
    MObject attach(const MObject& attribute, MStatus* status);
};
