/*
 * Implements the value handle that compute code reads and writes. Each handle shares a
 * `HandleState` holding the node, the plug path, a `Value` and a `writeThrough` flag. Readers
 * convert the `Value` through `component` or by casting its data object. Readers that return
 * references fill the state's cache on every call. Writers build a new `Value` through
 * `storeNumbers` or `store`, which also writes it to the node when `writeThrough` is set. On a
 * null handle, readers return zeros, empties or identity, and setters do nothing.
 */
#include <maya/MDataHandle.h>
#include <maya/MPxData.h>

#include "graph/Attribute.h"
#include "graph/DataImpl.h"
#include "graph/Graph.h"
#include "graph/HandleState.h"

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::AttrKind;
using host_detail::CompoundValue;
using host_detail::HandleAccess;
using host_detail::HandleState;
using host_detail::Numeric;
using host_detail::ObjectAccess;
using host_detail::Value;

namespace {

// Lookup order: a numeric value's `v[i]` for i below 4; then a compound child's numeric `v[0]`;
// then, for numeric compounds, the child attribute's default; otherwise 0. So a double3 compound
// with only child 0 set reads children 1 and 2 as their defaults.
double component(const HandleState& state, unsigned int i) {
    if (const Numeric* numeric = state.value.numeric())
        return i < 4 ? numeric->v[i] : 0.0;
    if (const CompoundValue* compound = state.value.compound()) {
        if (i < compound->children.size()) {
            if (const Numeric* child = compound->children[i].numeric())
                return child->v[0];
        }
    }
    const Attribute* attr = state.path.attr;
    if (attr != nullptr && attr->kind == AttrKind::kNumericCompound && i < attr->childCount())
        return attr->child(i)->defaultNumeric[0];
    return 0.0;
}

const MObject* dataObject(const HandleState* state) {
    return state != nullptr ? state->value.data() : nullptr;
}

// Input handles only change their own copy. Write-through handles also store the value on the node
// at their path.
void store(HandleState* state, Value value) {
    if (state == nullptr)
        return;
    state->value = std::move(value);
    if (state->writeThrough)
        state->node->writeStored(state->path, state->value);
}

// For numeric compounds, each value becomes one child, converted by that child's `canonical`.
// Values beyond the child count are dropped. Children with no value stay as `makeCompound` created
// them, which `component` may read as defaults.
void storeNumbers(HandleState* state, std::initializer_list<double> values) {
    if (state == nullptr)
        return;
    const Attribute& attr = *state->path.attr;
    if (attr.kind == AttrKind::kNumericCompound) {
        Value compound;
        CompoundValue& children = compound.makeCompound(attr.childCount());
        unsigned int i = 0;
        for (double v : values) {
            if (i >= attr.childCount())
                break;
            Numeric n;
            n.v[0] = v;
            children.children[i] = Value(host_detail::canonical(*attr.child(i), n));
            ++i;
        }
        store(state, compound);
        return;
    }
    // Plain numeric attributes take the values in order in `v[0]` onward; the setters here pass at
    // most three.
    Numeric n;
    unsigned int i = 0;
    for (double v : values)
        n.v[i++] = v;
    store(state, Value(host_detail::canonical(attr, n)));
}

} // namespace

MObject MDataHandle::attribute() {
    return state ? ObjectAccess::wrap(state->path.attr) : MObject();
}

bool MDataHandle::asBool() const {
    return state && component(*state, 0) != 0;
}
char MDataHandle::asChar() const {
    return state ? static_cast<char>(component(*state, 0)) : 0;
}
short MDataHandle::asShort() const {
    return state ? static_cast<short>(component(*state, 0)) : 0;
}
int MDataHandle::asInt() const {
    return state ? static_cast<int>(component(*state, 0)) : 0;
}
float MDataHandle::asFloat() const {
    return state ? static_cast<float>(component(*state, 0)) : 0.0F;
}
double MDataHandle::asDouble() const {
    return state ? component(*state, 0) : 0.0;
}

double3& MDataHandle::asDouble3() {
    // A null handle returns a shared static zero array. Otherwise the state's cache is refreshed
    // on each call and returned by reference.
    static double3 empty = {0, 0, 0};
    if (!state)
        return empty;
    double3& values = state->cache().double3;
    for (unsigned int i = 0; i < 3; ++i)
        values[i] = component(*state, i);
    return values;
}

float3& MDataHandle::asFloat3() {
    static float3 empty = {0, 0, 0};
    if (!state)
        return empty;
    float3& values = state->cache().float3;
    for (unsigned int i = 0; i < 3; ++i)
        values[i] = static_cast<float>(component(*state, i));
    return values;
}

MVector MDataHandle::asVector() const {
    if (!state)
        return MVector();
    return MVector(component(*state, 0), component(*state, 1), component(*state, 2));
}

MString& MDataHandle::asString() {
    static MString empty;
    // The static empty string is reset on each call, since an earlier caller may have changed it
    // through the returned reference.
    if (!state)
        return empty = MString();
    const MObject* data = dataObject(state.get());
    const auto* text =
        data != nullptr ? ObjectAccess::as<host_detail::StringDataImpl>(*data) : nullptr;
    MString& value = state->cache().string;
    value = text != nullptr ? text->value : MString();
    return value;
}

const MMatrix& MDataHandle::asMatrix() const {
    const MObject* data = dataObject(state.get());
    const auto* matrix =
        data != nullptr ? ObjectAccess::as<host_detail::MatrixDataImpl>(*data) : nullptr;
    // A null handle returns `MMatrix::identity`. A handle without matrix data returns a default
    // `MMatrix` held in the cache.
    if (!state)
        return MMatrix::identity;
    MMatrix& value = state->cache().matrix;
    value = matrix != nullptr ? matrix->value : MMatrix();
    return value;
}

MObject MDataHandle::data() {
    const MObject* data = dataObject(state.get());
    return data != nullptr ? *data : MObject();
}

MObject MDataHandle::asMesh() const {
    const MObject* data = dataObject(state.get());
    // Only data objects that have `kMeshData` count as a mesh; anything else gives a null
    // `MObject`.
    return data != nullptr && data->hasFn(MFn::kMeshData) ? *data : MObject();
}

// Mesh data carries no transform in this host.
MObject MDataHandle::asMeshTransformed() const {
    return asMesh();
}

MPxData* MDataHandle::asPluginData() {
    const MObject* data = dataObject(state.get());
    auto* plugin = data != nullptr ? ObjectAccess::as<host_detail::PluginDataImpl>(*data) : nullptr;
    return plugin != nullptr ? plugin->data.get() : nullptr;
}

void MDataHandle::set(bool value) {
    storeNumbers(state.get(), {value ? 1.0 : 0.0});
}
void MDataHandle::set(int value) {
    storeNumbers(state.get(), {double(value)});
}
void MDataHandle::set(short value) {
    storeNumbers(state.get(), {double(value)});
}
void MDataHandle::set(float value) {
    storeNumbers(state.get(), {double(value)});
}
void MDataHandle::set(double value) {
    storeNumbers(state.get(), {value});
}
void MDataHandle::set(double v0, double v1, double v2) {
    storeNumbers(state.get(), {v0, v1, v2});
}
void MDataHandle::set(float v0, float v1, float v2) {
    storeNumbers(state.get(), {double(v0), double(v1), double(v2)});
}
void MDataHandle::set(const MVector& value) {
    storeNumbers(state.get(), {value.x, value.y, value.z});
}
void MDataHandle::set(const MString& value) {
    store(state.get(), Value(host_detail::makeStringData(value)));
}
void MDataHandle::set(const MMatrix& value) {
    store(state.get(), Value(host_detail::makeMatrixData(value)));
}

MStatus MDataHandle::set(const MObject& data) {
    if (!state)
        return MStatus(MS::kFailure, "null data handle");
    // A non-null object must be a data object. A null `MObject` stores an empty `Value`, clearing
    // the handle.
    if (!data.isNull() && host_detail::dataOf(data) == nullptr)
        return MStatus(MS::kInvalidParameter, "not a data object");
    store(state.get(), data.isNull() ? Value() : Value(data));
    return MS::kSuccess;
}

void MDataHandle::setClean() {
    if (state && state->node)
        state->node->markClean(*state->path.attr, state->path);
}

MDataHandle MDataHandle::child(const MObject& attribute) {
    const Attribute* attr = attributeOf(attribute);
    // Only a direct child of this handle's attribute is accepted. The child's own level in the
    // path gets `kNoIndex`.
    if (!state || attr == nullptr || attr->parent != state->path.attr)
        return MDataHandle();
    host_detail::PlugPath path = state->path;
    path.attr = attr;
    path.index[attr->depth] = host_detail::PlugPath::kNoIndex;
    Value value;
    // A write-through child reads the node's stored value at the child path. A read-only child
    // takes its slot from the parent's compound `Value`. Both fall back to the child's default.
    if (state->writeThrough) {
        if (!state->node->readStored(path, value))
            value = host_detail::defaultValue(*attr);
    } else {
        const CompoundValue* compound = state->value.compound();
        if (compound != nullptr && attr->slot < compound->children.size() &&
            !compound->children[attr->slot].isUnset())
            value = compound->children[attr->slot];
        else
            value = host_detail::defaultValue(*attr);
    }
    // The child inherits the parent's `writeThrough`, so writes through a child of an output
    // handle reach the node.
    return HandleAccess::make(*state->node, path, value, state->writeThrough);
}
