#pragma once

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>

#include <memory>

class MPxData;

typedef double double3[3];
typedef float float3[3];

namespace host_detail {
struct HandleState;
struct HandleAccess;
} // namespace host_detail

// One value of a node seen from compute and from the internal value calls: reads convert like
// plug reads; writes of a handle from MDataBlock::outputValue go straight into the node.
class MDataHandle {
public:
    MDataHandle() = default;

    bool isNull() const { return state == nullptr; }
    MObject attribute();

    bool asBool() const;
    char asChar() const;
    short asShort() const;
    int asInt() const;
    float asFloat() const;
    double asDouble() const;
    double3& asDouble3();
    float3& asFloat3();
    MVector asVector() const;
    MString& asString();
    const MMatrix& asMatrix() const;
    // The data object (typed and matrix values).
    MObject data();
    MObject asMesh() const;
    // The mesh with its transform applied. Mesh data in this host carries no transform (a
    // deformer's output is in the mesh's object space), so it is the mesh as it is.
    MObject asMeshTransformed() const;
    // The plug-in data value, or null.
    MPxData* asPluginData();

    void set(bool value);
    void set(int value);
    void set(short value);
    void set(float value);
    void set(double value);
    void set(double v0, double v1, double v2);
    void set(float v0, float v1, float v2);
    void set(const MVector& value);
    void set(const MString& value);
    void set(const MMatrix& value);
    MStatus set(const MObject& data);
    MStatus setMObject(const MObject& data) { return set(data); }
    void setBool(bool value) { set(value); }
    void setInt(int value) { set(value); }
    void setFloat(float value) { set(value); }
    void setDouble(double value) { set(value); }
    void setString(const MString& value) { set(value); }
    // Marks the handle's attribute clean on its node.
    void setClean();

    // The handle of a child of a compound value.
    MDataHandle child(const MObject& attribute);

private:
    friend struct host_detail::HandleAccess;
    std::shared_ptr<host_detail::HandleState> state;
};
