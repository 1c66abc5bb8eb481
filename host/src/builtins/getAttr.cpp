// getAttr PLUG [-mi] [-size]: a plug's value as the host prints it. Numbers of compounds,
// matrices and array elements (existing elements in logical order) are flattened into one
// list; -mi gives an array plug's existing logical indices, -size their count. A value of a
// plug-in data type shows as the tokens it writes in text scene files.

#include "BuiltinArgs.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"
#include "../graph/Attribute.h"
#include "../graph/DataImpl.h"

#include <maya/MFnMatrixData.h>
#include <maya/MFnNumericData.h>
#include <maya/MIntArray.h>
#include <maya/MPxCommand.h>

#include <sstream>

namespace host_builtins {

namespace {

using host_detail::AttrKind;

// A whole array is an array plug that is not itself an element; its value is the list of its
// elements' values.
bool isWholeArray(const MPlug& plug) {
    return plug.isArray() && !plug.isElement();
}

MStatus unreadable(const MPlug& plug, const char* why) {
    return MStatus(MS::kInvalidParameter, MString("Cannot show ") + plug.name() + ": " + why);
}

// Declared ahead because collectNumbers and collectElements call each other for arrays nested in
// compounds.
MStatus collectNumbers(const MPlug& plug, MDoubleArray& out);

MStatus pluginDataText(const MPlug& plug, MString& text) {
    MStatus status;
    const MObject value = plug.asMObject(&status);
    if (!status)
        return status;
    // The cast yields null when the value is not plug-in data, and an empty holder is refused the
    // same way.
    const auto* data = host_detail::ObjectAccess::as<host_detail::PluginDataImpl>(value);
    if (data == nullptr || !data->data)
        return unreadable(plug, "it holds no value");
    std::ostringstream out;
    // The data writes itself as the tokens of a text scene file, and those become the shown value.
    if (!(status = data->data->writeASCII(out)))
        return status;
    text = out.str().c_str();
    return MS::kSuccess;
}

MStatus collectElements(const MPlug& plug, MDoubleArray& out) {
    MIntArray indices;
    // Evaluated first so the existing indices reflect the current elements before they are listed.
    plug.evaluateNumElements();
    plug.getExistingArrayAttributeIndices(indices);
    for (unsigned int i = 0; i < indices.length(); ++i) {
        // Each element is flattened in turn; for example, elements 0 and 3 of a double3 array give
        // 6 numbers.
        const MStatus status =
            collectNumbers(plug.elementByLogicalIndex(static_cast<unsigned int>(indices[i])), out);
        if (!status)
            return status;
    }
    return MS::kSuccess;
}

MStatus collectNumeric(const MPlug& plug, const host_detail::Attribute& attr, MDoubleArray& out) {
    // A single number is read directly; two or more come from the numeric data object.
    const unsigned int count = MFnNumericData::valueCount(attr.numericType);
    MStatus status;
    if (count <= 1) {
        out.append(plug.asDouble(&status));
        return status;
    }
    MFnNumericData data(plug.asMObject(&status));
    if (!status)
        return status;
    // Unread slots stay zero, and only the first count are appended, so a double2 adds two
    // numbers.
    double v[4] = {0, 0, 0, 0};
    if (count == 2)
        status = data.getData(v[0], v[1]);
    else if (count == 3)
        status = data.getData(v[0], v[1], v[2]);
    else
        status = data.getData(v[0], v[1], v[2], v[3]);
    for (unsigned int i = 0; i < count; ++i)
        out.append(v[i]);
    return status;
}

MStatus collectNumbers(const MPlug& plug, MDoubleArray& out) {
    if (isWholeArray(plug))
        return collectElements(plug, out);
    const host_detail::Attribute* attr = host_detail::attributeOf(plug.attribute());
    if (attr == nullptr)
        return unreadable(plug, "no attribute");
    MStatus status;
    switch (attr->kind) {
    case AttrKind::kNumeric:
        return collectNumeric(plug, *attr, out);
    case AttrKind::kNumericCompound:
    case AttrKind::kCompound:
        // Children are flattened in order, so a compound of a double3 and a double gives four
        // numbers.
        for (unsigned int i = 0; i < plug.numChildren(); ++i) {
            if (!(status = collectNumbers(plug.child(i), out)))
                return status;
        }
        return MS::kSuccess;
    case AttrKind::kMatrix: {
        MFnMatrixData data(plug.asMObject(&status));
        if (!status)
            return status;
        const MMatrix& matrix = data.matrix();
        // The 16 numbers are appended row by row: row 0, columns 0 to 3, then row 1, and so on.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                out.append(matrix(r, c));
        return MS::kSuccess;
    }
    case AttrKind::kMessage:
        return unreadable(plug, "a message attribute has no value");
    // Typed data falls through to the refusal below. showValue handles a single string or plug-in
    // plug itself, but a typed child of a compound or an element of a typed array is refused here.
    case AttrKind::kTyped:
        break;
    }
    return unreadable(plug, "its data has no text form");
}

bool isSingleInteger(MFnNumericData::Type type) {
    switch (type) {
    case MFnNumericData::kByte:
    case MFnNumericData::kChar:
    case MFnNumericData::kShort:
    case MFnNumericData::kLong:
    case MFnNumericData::kInt64:
        return true;
    default:
        return false;
    }
}

class GetAttrCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"mi", "multiIndices", 0}, {"s", "size", 0}});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("getAttr takes one plug");
        MPlug plug;
        if (!(status = findPlug(parsed.objectString(0), plug)))
            return status;
        // -mi wins when both -mi and -size are given.
        if (parsed.isSet("mi") || parsed.isSet("s"))
            return arrayQuery(plug, parsed.isSet("mi"));
        return showValue(plug);
    }

private:
    static MStatus arrayQuery(const MPlug& plug, bool indicesWanted) {
        if (!isWholeArray(plug))
            return unreadable(plug, "not an array");
        MIntArray indices;
        plug.evaluateNumElements();
        plug.getExistingArrayAttributeIndices(indices);
        if (indicesWanted)
            setResult(indices);
        else
            setResult(static_cast<int>(indices.length()));
        return MS::kSuccess;
    }

    static MStatus showValue(const MPlug& plug) {
        const host_detail::Attribute* attr = host_detail::attributeOf(plug.attribute());
        MStatus status;
        // Only a single typed plug is shown as text; a whole array of typed data goes to
        // collectNumbers and is refused there.
        if (!isWholeArray(plug) && attr != nullptr && attr->kind == AttrKind::kTyped) {
            if (attr->dataType == MFnData::kPlugin) {
                MString text;
                if (!(status = pluginDataText(plug, text)))
                    return status;
                setResult(text);
                return MS::kSuccess;
            }
            if (attr->dataType != MFnData::kString)
                return unreadable(plug, "its data has no text form");
            setResult(plug.asString(&status));
            return status;
        }
        // Single numbers keep their kind: a boolean is returned as a bool, integer kinds as an int
        // and others as one double. Anything else, such as a double3, a compound, a matrix or a
        // whole array, is flattened into one double list.
        if (!isWholeArray(plug) && attr != nullptr && attr->kind == AttrKind::kNumeric) {
            if (attr->numericType == MFnNumericData::kBoolean) {
                setResult(plug.asBool(&status));
                return status;
            }
            if (isSingleInteger(attr->numericType)) {
                setResult(plug.asInt(&status));
                return status;
            }
            if (MFnNumericData::valueCount(attr->numericType) <= 1) {
                setResult(plug.asDouble(&status));
                return status;
            }
        }
        MDoubleArray values;
        if (!(status = collectNumbers(plug, values)))
            return status;
        setResult(values);
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("getAttr",
                                                    []() -> void* { return new GetAttrCommand; });

} // namespace

} // namespace host_builtins
