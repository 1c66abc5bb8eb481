/*
 * Implements MPlug as a node object plus a PlugPath: the leaf attribute and one logical index per
 * level of its parent chain, with PlugPath::kNoIndex where no element is chosen. Navigation
 * methods copy the plug and edit its path. Connection queries scan the node's incoming and
 * outgoing lists for a matching path. Getters evaluate the path through the graph and convert the
 * resulting Value, and setters check the attribute's kind before assigning. Failures are reported
 * through the optional MStatus pointer, with a null plug, zero or an empty value returned.
 */
#include <maya/MIntArray.h>
#include <maya/MPlug.h>
#include <maya/MPlugArray.h>

#include "graph/Attribute.h"
#include "graph/DataImpl.h"
#include "graph/Graph.h"
#include "graph/Node.h"
#include "graph/Registry.h"

#include <cmath>
#include <string>
#include <vector>

using host_detail::Attribute;
using host_detail::attributeOf;
using host_detail::AttrKind;
using host_detail::Connection;
using host_detail::Node;
using host_detail::nodeOf;
using host_detail::Numeric;
using host_detail::ObjectAccess;
using host_detail::PlugPath;
using host_detail::Value;

namespace {

// The caller's status is written only when a pointer was passed.
void report(MStatus* status, const MStatus& value) {
    if (status != nullptr)
        *status = value;
}

const MStatus kNullPlug(MS::kFailure, "null plug");

// An attribute belongs to a node when the node type's flat table holds that very attribute at its
// id. The bounds check turns an id from another type into a rejection instead of a read past the
// table.
bool belongsTo(const Node& node, const Attribute* attr) {
    return attr != nullptr && attr->id < node.type.flat.size() && node.type.flat[attr->id] == attr;
}

// The plug names the whole array when its attribute is an array and no index is chosen at its own
// depth.
bool isWholeArray(const PlugPath& path) {
    return path.attr->array && path.index[path.attr->depth] == PlugPath::kNoIndex;
}

// Builds the dotted attribute part of a plug name. levels is filled from the leaf up the parent
// chain, so levels[d] is the ancestor at depth d. Without fullPath the text starts at the first
// array ancestor, or at the leaf if there is none. For example, child x of element 3 of array pts
// gives pts[3].x, while a child of a plain compound gives just x unless fullPath is set.
std::string attributePath(const PlugPath& path, bool longNames, bool fullPath) {
    const Attribute* levels[PlugPath::kMaxDepth];
    const unsigned int depth = path.attr->depth;
    for (const Attribute* attr = path.attr; attr != nullptr; attr = attr->parent)
        levels[attr->depth] = attr;
    unsigned int start = depth;
    if (fullPath) {
        start = 0;
    } else {
        for (unsigned int level = 0; level < depth; ++level) {
            if (levels[level]->array) {
                start = level;
                break;
            }
        }
    }
    std::string text;
    for (unsigned int level = start; level <= depth; ++level) {
        if (!text.empty())
            text += '.';
        text += levels[level]->displayName(longNames);
        // Array levels above the leaf always show an index, written -1 when none is chosen. The
        // leaf shows one only when it is an element, so a whole array prints without brackets.
        if (levels[level]->array && (level < depth || path.index[level] != PlugPath::kNoIndex)) {
            const unsigned int index = path.index[level];
            text += '[';
            text += index == PlugPath::kNoIndex ? std::string("-1") : std::to_string(index);
            text += ']';
        }
    }
    return text;
}

} // namespace

// The plug stays null unless the node exists and the attribute is one of its type's; the path
// starts with no indices chosen.
MPlug::MPlug(const MObject& node, const MObject& attribute) {
    const Node* n = nodeOf(node);
    const Attribute* attr = attributeOf(attribute);
    if (n != nullptr && belongsTo(*n, attr)) {
        nodeObject = node;
        plugPath = PlugPath(attr);
    }
}

// Asking is never an error, so status is success even for a null plug.
bool MPlug::isNull(MStatus* status) const {
    report(status, MS::kSuccess);
    return plugPath.attr == nullptr || nodeObject.isNull();
}

MObject MPlug::node(MStatus* status) const {
    // nodeObject is returned as it is even for a null plug, with kNullPlug in status.
    report(status, isNull() ? kNullPlug : MStatus());
    return nodeObject;
}

MObject MPlug::attribute(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return isNull() ? MObject() : ObjectAccess::wrap(plugPath.attr);
}

MString MPlug::name(MStatus* status) const {
    if (isNull()) {
        report(status, kNullPlug);
        return MString();
    }
    report(status, MS::kSuccess);
    return MString(nodeOf(nodeObject)->name + "." + attributePath(plugPath, true, false));
}

MString MPlug::partialName(bool includeNodeName, bool, bool, bool, bool useFullAttributePath,
                           bool useLongNames, MStatus* status) const {
    if (isNull()) {
        report(status, kNullPlug);
        return MString();
    }
    report(status, MS::kSuccess);
    std::string text = attributePath(plugPath, useLongNames, useFullAttributePath);
    if (includeNodeName)
        text = nodeOf(nodeObject)->name + "." + text;
    return MString(text);
}

bool MPlug::isArray(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return !isNull() && isWholeArray(plugPath);
}

bool MPlug::isElement(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return !isNull() && plugPath.attr->array && !isWholeArray(plugPath);
}

bool MPlug::isCompound(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    // An element of a compound array counts as compound, but the whole array does not.
    return !isNull() && plugPath.attr->isCompoundLike() && !isWholeArray(plugPath);
}

bool MPlug::isChild(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return !isNull() && plugPath.attr->parent != nullptr;
}

bool MPlug::isKeyable(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return !isNull() && plugPath.attr->keyable;
}

// Locked and dynamic states are not tracked here: both return false for every plug, and only the
// null check reaches status.
bool MPlug::isLocked(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return false;
}

bool MPlug::isDynamic(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return false;
}

unsigned int MPlug::numChildren(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    return isNull() ? 0 : plugPath.attr->childCount();
}

// The child keeps every index chosen above it and starts with none at its own depth. An attribute
// whose parent is not this plug's attribute is refused.
MPlug MPlug::child(const MObject& attribute, MStatus* status) const {
    const Attribute* attr = attributeOf(attribute);
    if (isNull() || attr == nullptr || attr->parent != plugPath.attr) {
        report(status, MStatus(MS::kInvalidParameter, "not a child of the plug's attribute"));
        return MPlug();
    }
    MPlug result = *this;
    result.plugPath.attr = attr;
    result.plugPath.index[attr->depth] = PlugPath::kNoIndex;
    report(status, MS::kSuccess);
    return result;
}

MPlug MPlug::child(unsigned int index, MStatus* status) const {
    if (isNull() || index >= plugPath.attr->childCount()) {
        report(status, MStatus(MS::kInvalidParameter, "no child with that index"));
        return MPlug();
    }
    return child(plugPath.attr->children[index], status);
}

MPlug MPlug::parent(MStatus* status) const {
    if (isNull() || plugPath.attr->parent == nullptr) {
        report(status, MStatus(MS::kInvalidParameter, "plug has no parent"));
        return MPlug();
    }
    MPlug result = *this;
    // The level being left is cleared so the returned path holds indices only down to the parent's
    // depth.
    result.plugPath.index[plugPath.attr->depth] = PlugPath::kNoIndex;
    result.plugPath.attr = plugPath.attr->parent;
    report(status, MS::kSuccess);
    return result;
}

MPlug MPlug::array(MStatus* status) const {
    if (!isElement()) {
        report(status, MStatus(MS::kInvalidParameter, "plug is not an array element"));
        return MPlug();
    }
    MPlug result = *this;
    // Clearing the leaf's index turns an element into its whole array, for example pts[3] into
    // pts.
    result.plugPath.index[plugPath.attr->depth] = PlugPath::kNoIndex;
    report(status, MS::kSuccess);
    return result;
}

namespace {

// A plug that names an array whose elements can be listed: the whole array, with every index
// above it given.
bool isListableArray(const MPlug& plug, MStatus* status) {
    if (!plug.isArray()) {
        report(status, MStatus(MS::kInvalidParameter, "plug is not an array"));
        return false;
    }
    // A whole array nested under an array element with no chosen index fails here even though
    // isArray passed.
    if (!host_detail::isComplete(plug.path())) {
        report(status, MStatus(MS::kInvalidParameter, "plug has no index for an array above it"));
        return false;
    }
    report(status, MS::kSuccess);
    return true;
}

} // namespace

unsigned int MPlug::numElements(MStatus* status) const {
    if (!isListableArray(*this, status))
        return 0;
    // Counts what the node has stored without evaluating the plug; evaluateNumElements evaluates
    // first.
    return nodeOf(nodeObject)->storedElementCount(plugPath);
}

unsigned int MPlug::evaluateNumElements(MStatus* status) const {
    // The whole array is evaluated first and the value is thrown away; then the stored elements
    // are counted. Plugs that fail the check skip evaluation and get their error status from
    // numElements.
    if (isArray() && host_detail::isComplete(plugPath)) {
        Value ignored;
        const MStatus evaluated = host_detail::evaluate(*nodeOf(nodeObject), plugPath, ignored);
        if (!evaluated) {
            report(status, evaluated);
            return 0;
        }
    }
    return numElements(status);
}

unsigned int MPlug::getExistingArrayAttributeIndices(MIntArray& indices, MStatus* status) const {
    std::vector<unsigned int> found;
    // For a plug that cannot be listed, found stays empty, so indices is set to length zero and 0
    // is returned.
    if (isListableArray(*this, status))
        host_detail::elementIndices(*nodeOf(nodeObject), plugPath, found);
    indices.setLength(static_cast<unsigned int>(found.size()));
    for (std::size_t i = 0; i < found.size(); ++i)
        indices[static_cast<unsigned int>(i)] = static_cast<int>(found[i]);
    return static_cast<unsigned int>(found.size());
}

MPlug MPlug::elementByLogicalIndex(unsigned int logicalIndex, MStatus* status) const {
    // kNoIndex is refused because the path uses it to mean no index. Any other index is accepted
    // without checking that the element exists.
    if (isNull() || !plugPath.attr->array || logicalIndex == PlugPath::kNoIndex) {
        report(status, MStatus(MS::kInvalidParameter, "plug is not an array"));
        return MPlug();
    }
    MPlug result = *this;
    result.plugPath.index[plugPath.attr->depth] = logicalIndex;
    report(status, MS::kSuccess);
    return result;
}

MPlug MPlug::elementByPhysicalIndex(unsigned int physicalIndex, MStatus* status) const {
    if (!isListableArray(*this, status))
        return MPlug();
    // storedElementAt maps a position among the stored elements to that element's logical index; a
    // position past the last stored element fails.
    unsigned int logical = PlugPath::kNoIndex;
    if (!nodeOf(nodeObject)->storedElementAt(plugPath, physicalIndex, logical)) {
        report(status, MStatus(MS::kInvalidParameter, "physical index out of range"));
        return MPlug();
    }
    return elementByLogicalIndex(logical, status);
}

unsigned int MPlug::logicalIndex(MStatus* status) const {
    if (!isElement()) {
        report(status, MStatus(MS::kInvalidParameter, "plug is not an array element"));
        // Plugs that are not elements get kNoIndex as the returned index.
        return PlugPath::kNoIndex;
    }
    report(status, MS::kSuccess);
    return plugPath.index[plugPath.attr->depth];
}

MStatus MPlug::selectAncestorLogicalIndex(unsigned int index, const MObject& attribute) {
    if (isNull())
        return kNullPlug;
    // A null attribute means the plug's own attribute. Otherwise the attribute must be an array on
    // the chain from the root down to the plug's attribute, itself included.
    const Attribute* target = attribute.isNull() ? plugPath.attr : attributeOf(attribute);
    if (target == nullptr || !target->array || !target->isAncestorOrSelfOf(*plugPath.attr) ||
        index == PlugPath::kNoIndex)
        return MStatus(MS::kInvalidParameter, "attribute is not an array on the plug's path");
    // Only the index at that ancestor's depth changes; the plug keeps its leaf attribute.
    plugPath.index[target->depth] = index;
    return MS::kSuccess;
}

// Connections.

bool MPlug::isConnected(MStatus* status) const {
    return isDestination(status) || isSource(status);
}

bool MPlug::isDestination(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    if (isNull())
        return false;
    // Only connections whose destination path equals this plug's path count.
    for (const Connection& connection : nodeOf(nodeObject)->incoming) {
        if (connection.dstPath == plugPath)
            return true;
    }
    return false;
}

bool MPlug::isSource(MStatus* status) const {
    report(status, isNull() ? kNullPlug : MStatus());
    if (isNull())
        return false;
    for (const Connection& connection : nodeOf(nodeObject)->outgoing) {
        if (connection.srcPath == plugPath)
            return true;
    }
    return false;
}

// Lists the plugs at the other end: sources of incoming connections when asDst, then destinations
// of outgoing ones when asSrc. plugs is cleared first, so a null plug leaves it empty; the return
// tells whether any were found.
bool MPlug::connectedTo(MPlugArray& plugs, bool asDst, bool asSrc, MStatus* status) const {
    plugs.clear();
    if (isNull()) {
        report(status, kNullPlug);
        return false;
    }
    const Node& node = *nodeOf(nodeObject);
    if (asDst) {
        for (const Connection& connection : node.incoming) {
            if (connection.dstPath == plugPath)
                plugs.append(MPlug(connection.src->handle(), connection.srcPath));
        }
    }
    if (asSrc) {
        for (const Connection& connection : node.outgoing) {
            if (connection.srcPath == plugPath)
                plugs.append(MPlug(connection.dst->handle(), connection.dstPath));
        }
    }
    report(status, MS::kSuccess);
    return plugs.length() > 0;
}

MPlug MPlug::source(MStatus* status) const {
    MPlugArray plugs;
    connectedTo(plugs, true, false, status);
    // Takes the first matching incoming connection. With none, a null plug comes back while status
    // stays success.
    return plugs.length() > 0 ? plugs[0] : MPlug();
}

bool MPlug::destinations(MPlugArray& plugs, MStatus* status) const {
    return connectedTo(plugs, false, true, status);
}

// Values.

namespace {

// Values are always read by evaluating the path through the graph, never straight from storage.
MStatus readValue(const MPlug& plug, Value& out) {
    if (plug.isNull())
        return kNullPlug;
    return host_detail::evaluate(*nodeOf(plug.node()), plug.path(), out);
}

MStatus readNumber(const MPlug& plug, double& out) {
    Value value;
    MStatus status = readValue(plug, value);
    if (!status)
        return status;
    // Only the first component is read, so a numeric holding several values yields its first.
    const Numeric* numeric = value.numeric();
    if (numeric == nullptr)
        return MStatus(MS::kInvalidParameter, "plug does not hold a number");
    out = numeric->v[0];
    return MS::kSuccess;
}

// On failure T() is returned, which is zero for every numeric T used here.
template <typename T>
T number(const MPlug& plug, MStatus* status) {
    double value = 0;
    const MStatus result = readNumber(plug, value);
    report(status, result);
    if (!result)
        return T();
    // value == value is false only for NaN. Casting NaN to an integer type is undefined behaviour
    // in C++, so NaN gives 0 instead.
    if (std::is_integral<T>::value && !(value == value))
        return T();
    return static_cast<T>(value);
}

MStatus writeValue(MPlug& plug, const Value& value) {
    if (plug.isNull())
        return kNullPlug;
    return host_detail::assign(*nodeOf(plug.node()), plug.path(), value);
}

MStatus writeNumber(MPlug& plug, double value) {
    if (plug.isNull())
        return kNullPlug;
    // Only a single-valued numeric attribute, as a plain plug or an element, takes a number. The
    // value fills the first component and passes through canonical with the attribute before
    // assignment.
    const Attribute& attr = *plug.path().attr;
    if (attr.kind != AttrKind::kNumeric || MFnNumericData::valueCount(attr.numericType) != 1 ||
        isWholeArray(plug.path()))
        return MStatus(MS::kInvalidParameter, "plug does not hold a single number");
    Numeric numeric;
    numeric.v[0] = value;
    return writeValue(plug, Value(host_detail::canonical(attr, numeric)));
}

// Packs a numeric tuple into a new data object of the attribute's numeric type. A numeric value
// copies all four slots. A compound value takes each child's first component, using the child's
// default where the child value is missing or not numeric. An empty value of a numeric compound
// takes every default. At most four children are read.
MObject numericDataOf(const Attribute& attr, const Value& value) {
    MFnNumericData fn;
    MObject data = fn.create(attr.numericType);
    auto* impl = ObjectAccess::as<host_detail::NumericDataImpl>(data);
    // A null object is returned if create did not yield numeric data.
    if (impl == nullptr)
        return MObject();
    if (const Numeric* numeric = value.numeric()) {
        std::copy(numeric->v, numeric->v + 4, impl->values);
    } else if (const host_detail::CompoundValue* compound = value.compound()) {
        for (unsigned int i = 0; i < attr.childCount() && i < 4; ++i) {
            const Numeric* child =
                i < compound->children.size() ? compound->children[i].numeric() : nullptr;
            impl->values[i] = child != nullptr ? child->v[0] : attr.child(i)->defaultNumeric[0];
        }
    } else if (attr.kind == AttrKind::kNumericCompound) {
        for (unsigned int i = 0; i < attr.childCount() && i < 4; ++i)
            impl->values[i] = attr.child(i)->defaultNumeric[0];
    }
    return data;
}

} // namespace

int MPlug::asInt(MStatus* status) const {
    return number<int>(*this, status);
}
short MPlug::asShort(MStatus* status) const {
    return number<short>(*this, status);
}
float MPlug::asFloat(MStatus* status) const {
    return number<float>(*this, status);
}
double MPlug::asDouble(MStatus* status) const {
    return number<double>(*this, status);
}

// Any nonzero number reads as true, NaN included; a failed read gives false.
bool MPlug::asBool(MStatus* status) const {
    double value = 0;
    const MStatus result = readNumber(*this, value);
    report(status, result);
    return result && value != 0;
}

// Strings are held as string data objects; a value that holds no such data reports a type error.
MString MPlug::asString(MStatus* status) const {
    Value value;
    MStatus result = readValue(*this, value);
    if (result) {
        const MObject* data = value.data();
        const auto* text =
            data != nullptr ? ObjectAccess::as<host_detail::StringDataImpl>(*data) : nullptr;
        if (text != nullptr) {
            report(status, MS::kSuccess);
            return text->value;
        }
        result = MStatus(MS::kInvalidParameter, "plug does not hold a string");
    }
    report(status, result);
    return MString();
}

// A data-object value comes back as it is. A numeric tuple or numeric compound is packed into a
// new numeric data object on every call. Single numbers and whole arrays are refused.
MObject MPlug::asMObject(MStatus* status) const {
    Value value;
    MStatus result = readValue(*this, value);
    if (result) {
        if (const MObject* data = value.data()) {
            report(status, MS::kSuccess);
            return *data;
        }
        const Attribute& attr = *plugPath.attr;
        const bool tuple =
            (attr.kind == AttrKind::kNumeric && MFnNumericData::valueCount(attr.numericType) > 1) ||
            attr.kind == AttrKind::kNumericCompound;
        if (tuple && !isWholeArray(plugPath)) {
            report(status, MS::kSuccess);
            return numericDataOf(attr, value);
        }
        result = MStatus(MS::kInvalidParameter, "plug does not hold a data object");
    }
    report(status, result);
    return MObject();
}

// Each getValue overload calls the matching as method and returns its status, so value gets that
// method's zero or empty result on failure.
MStatus MPlug::getValue(int& value) const {
    MStatus status;
    value = asInt(&status);
    return status;
}
MStatus MPlug::getValue(short& value) const {
    MStatus status;
    value = asShort(&status);
    return status;
}
MStatus MPlug::getValue(float& value) const {
    MStatus status;
    value = asFloat(&status);
    return status;
}
MStatus MPlug::getValue(double& value) const {
    MStatus status;
    value = asDouble(&status);
    return status;
}
MStatus MPlug::getValue(bool& value) const {
    MStatus status;
    value = asBool(&status);
    return status;
}
MStatus MPlug::getValue(MString& value) const {
    MStatus status;
    value = asString(&status);
    return status;
}
MStatus MPlug::getValue(MObject& value) const {
    MStatus status;
    value = asMObject(&status);
    return status;
}

// The integer, short, float and bool setters all go through writeNumber as a double; bool writes 1
// or 0.
MStatus MPlug::setInt(int value) {
    return writeNumber(*this, value);
}
MStatus MPlug::setShort(short value) {
    return writeNumber(*this, value);
}
MStatus MPlug::setFloat(float value) {
    return writeNumber(*this, value);
}
MStatus MPlug::setDouble(double value) {
    return writeNumber(*this, value);
}
MStatus MPlug::setBool(bool value) {
    return writeNumber(*this, value ? 1.0 : 0.0);
}

MStatus MPlug::setString(const MString& value) {
    if (isNull())
        return kNullPlug;
    const Attribute& attr = *plugPath.attr;
    // Only typed attributes of string data accept a string.
    if (attr.kind != AttrKind::kTyped || attr.dataType != MFnData::kString)
        return MStatus(MS::kInvalidParameter, "plug does not hold a string");
    return writeValue(*this, Value(host_detail::makeStringData(value)));
}

namespace {

// Decides whether a data object may be stored in an attribute. Matrix attributes take only matrix
// data, kAny typed attributes take any data, and the rest need the exact data type. Plugin data
// must also carry the attribute's plugin type id.
bool dataFits(const Attribute& attr, const MObject& object) {
    const host_detail::DataImpl* data = host_detail::dataOf(object);
    if (data == nullptr)
        return false;
    if (attr.kind == AttrKind::kMatrix)
        return data->dataType() == MFnData::kMatrix;
    if (attr.dataType == MFnData::kAny)
        return true;
    if (data->dataType() != attr.dataType)
        return false;
    if (attr.dataType == MFnData::kPlugin) {
        const auto* plugin = ObjectAccess::as<host_detail::PluginDataImpl>(object);
        return plugin != nullptr && plugin->record.id == attr.pluginTypeId;
    }
    return true;
}

} // namespace

MStatus MPlug::setMObject(const MObject& value) {
    if (isNull())
        return kNullPlug;
    const Attribute& attr = *plugPath.attr;
    if (isWholeArray(plugPath))
        return MStatus(MS::kInvalidParameter, "cannot set a whole array");
    if (attr.kind == AttrKind::kTyped || attr.kind == AttrKind::kMatrix) {
        // A null object clears the stored value by writing an empty Value.
        if (value.isNull())
            return writeValue(*this, Value());
        if (!dataFits(attr, value))
            return MStatus(MS::kInvalidParameter, "data does not fit the attribute's type");
        return writeValue(*this, Value(value));
    }
    // Numeric attributes take values only from numeric data objects.
    const auto* numeric = ObjectAccess::as<host_detail::NumericDataImpl>(value);
    if (numeric == nullptr)
        return MStatus(MS::kInvalidParameter, "plug does not hold a data object");
    if (attr.kind == AttrKind::kNumeric) {
        Numeric n;
        // All four slots are copied, then passed through canonical with the attribute, as
        // writeNumber does for one number.
        std::copy(numeric->values, numeric->values + 4, n.v);
        return writeValue(*this, Value(host_detail::canonical(attr, n)));
    }
    if (attr.kind == AttrKind::kNumericCompound) {
        Value compound;
        // Each of the first four children gets one slot from the data as a single number, in child
        // order. Children past the fourth keep what makeCompound gave them.
        host_detail::CompoundValue& children = compound.makeCompound(attr.childCount());
        for (unsigned int i = 0; i < attr.childCount() && i < 4; ++i) {
            Numeric n;
            n.v[0] = numeric->values[i];
            children.children[i] = Value(host_detail::canonical(*attr.child(i), n));
        }
        return writeValue(*this, compound);
    }
    return MStatus(MS::kInvalidParameter, "plug does not hold a data object");
}

bool MPlug::operator==(const MPlug& other) const {
    // Plugs are equal when the node objects and the paths compare equal.
    return nodeObject == other.nodeObject && plugPath == other.plugPath;
}

bool MPlug::operator==(const MObject& attribute) const {
    // Against an attribute only the leaf counts and indices are ignored, so every element of an
    // array equals the array's attribute.
    return !isNull() && plugPath.attr == attributeOf(attribute);
}
