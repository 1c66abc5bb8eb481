// setAttr PLUG VALUE... [-type TYPENAME]: undoable plug writes. Numbers go to numeric plugs
// (several to a compound's children or a multi-number value), -type "string" writes text,
// -type "matrix" sixteen numbers, -type "double3" (and the like) a number tuple, and
// -type NAME of a plug-in data type the tokens that the type reads, as in text scene files.

#include "BuiltinArgs.h"
#include "ModifierCommand.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"
#include "../graph/Attribute.h"
#include "../graph/DataImpl.h"
#include "../graph/Registry.h"

#include <maya/MFnMatrixData.h>
#include <maya/MFnNumericData.h>

#include <vector>

namespace host_builtins {

namespace {

using host_detail::AttrKind;

// Converts each object after the first (the plug name) to a double, in order, so the objects
// "node.tx 1.5 true" give {1.5, 1.0}. It stops at the first token that is neither a number nor a
// boolean and returns that error, with the values read so far left in the vector.
MStatus readNumbers(const BuiltinArgs& parsed, std::vector<double>& values) {
    const MArgList& args = parsed.list();
    for (unsigned int i = 1; i < parsed.objectCount(); ++i) {
        MStatus status;
        const unsigned int index = parsed.objectIndex(i);
        double value = args.asDouble(index, &status);
        if (!status) {
            // Boolean words are numbers too.
            value = args.asBool(index, &status) ? 1.0 : 0.0;
            if (!status)
                return invalid(std::string("not a number: ") + args.asString(index).asChar());
        }
        values.push_back(value);
    }
    return MS::kSuccess;
}

// Builds the count error, for example "node.t takes 3 value(s), 2 given".
MStatus wrongCount(const MPlug& plug, std::size_t expected, std::size_t given) {
    return invalid(std::string(plug.name().asChar()) + " takes " + std::to_string(expected) +
                   " value(s), " + std::to_string(given) + " given");
}

// Each queue helper only adds writes to the inherited modifier, and doIt then runs them all in one
// call, so a command either queues everything it needs or returns before anything in the scene
// changes.
class SetAttrCommand : public ModifierCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"typ", "type", 1}});
        if (!status)
            return status;
        // objectCount includes the plug itself, so two is the minimum: the plug plus one value.
        if (parsed.objectCount() < 2)
            return invalid("setAttr takes a plug and its value");
        MPlug plug;
        if (!(status = findPlug(parsed.objectString(0), plug)))
            return status;
        MString type;
        // When -type is absent, type stays empty, which selects the numeric path below.
        if (parsed.isSet("typ"))
            parsed.flagString("typ", type);
        // "string" is checked first, then any name registered as a plug-in data type; every other
        // name, including "matrix" and "double3", takes the numeric path, which chooses by the
        // attribute's kind and uses the type name only in its error message.
        if (type == "string")
            status = queueString(parsed, plug);
        else if (type.length() > 0 &&
                 host_detail::Registry::instance().findDataType(type.asChar()) != nullptr)
            status = queuePluginData(parsed, plug, type);
        else
            status = queueNumbers(parsed, plug, type);
        if (!status)
            return status;
        // If running the queued writes fails partway, undoIt reverts the writes already applied,
        // so a failed setAttr leaves the plug values as they were.
        status = modifier.doIt();
        if (!status)
            modifier.undoIt();
        return status;
    }

private:
    MStatus queueString(const BuiltinArgs& parsed, const MPlug& plug) {
        // Text takes exactly one value; three objects (plug, text, extra) give "takes 1 value(s),
        // 2 given".
        if (parsed.objectCount() != 2)
            return wrongCount(plug, 1, parsed.objectCount() - 1);
        return modifier.newPlugValueString(plug, parsed.objectString(1));
    }

    // The data type reads its own tokens; the flag must come before them.
    MStatus queuePluginData(const BuiltinArgs& parsed, const MPlug& plug, const MString& type) {
        // The attribute must be typed plug-in data whose type id equals the named type's id.
        // record is not null here because doIt only calls this after findDataType found it.
        const host_detail::Attribute* attr = host_detail::attributeOf(plug.attribute());
        host_detail::DataTypeRecord* record =
            host_detail::Registry::instance().findDataType(type.asChar());
        if (attr == nullptr || attr->kind != AttrKind::kTyped ||
            attr->dataType != MFnData::kPlugin || !(attr->pluginTypeId == record->id))
            return invalid(std::string("cannot set ") + plug.name().asChar() + " as " +
                           type.asChar());
        MObject value = host_detail::makePluginData(record->id);
        auto* data = host_detail::ObjectAccess::as<host_detail::PluginDataImpl>(value);
        if (data == nullptr || !data->data)
            return MStatus(MS::kFailure, MString("data type ") + type + " made no value");
        // Reading starts at the first value token's position in the raw argument list, not at its
        // object number.
        unsigned int last = parsed.objectIndex(1);
        const MStatus status = data->data->readASCII(parsed.list(), last);
        // The data type has shown what was wrong with its tokens.
        if (!status)
            return MStatus(status.statusCode(), MString("cannot read the value of type ") + type);
        // The value is only queued here; it reaches the plug when doIt runs the modifier.
        return modifier.newPlugValue(plug, value);
    }

    MStatus queueNumbers(const BuiltinArgs& parsed, const MPlug& plug, const MString& type) {
        const host_detail::Attribute* attr = host_detail::attributeOf(plug.attribute());
        // An array plug as a whole (such as "node.w" rather than "node.w[2]") has no single value
        // to write, so only its elements are accepted.
        if (attr == nullptr || (plug.isArray() && !plug.isElement()))
            return invalid(std::string("cannot set ") + plug.name().asChar() + " as a whole");
        std::vector<double> values;
        MStatus status = readNumbers(parsed, values);
        if (!status)
            return status;
        // The attribute's kind, not the -type name, decides the layout of the values; kinds not
        // listed here fall through to the error below.
        switch (attr->kind) {
        case AttrKind::kMatrix:
            return queueMatrix(plug, values);
        case AttrKind::kNumericCompound:
        case AttrKind::kCompound:
            return queueChildren(plug, values);
        case AttrKind::kNumeric:
            return queueNumeric(plug, *attr, values);
        default:
            break;
        }
        // The error gains " as TYPE" only when a -type name was given.
        return invalid(std::string("cannot set ") + plug.name().asChar() +
                       (type.length() > 0 ? MString(" as ") + type : MString("")).asChar());
    }

    MStatus queueMatrix(const MPlug& plug, const std::vector<double>& values) {
        if (values.size() != 16)
            return wrongCount(plug, 16, values.size());
        // Values fill the matrix row by row as values[r * 4 + c], so values 12 to 15 form the last
        // row.
        MMatrix matrix;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                matrix[r][c] = values[static_cast<std::size_t>(r * 4 + c)];
        MFnMatrixData data;
        return modifier.newPlugValue(plug, data.create(matrix));
    }

    MStatus queueChildren(const MPlug& plug, const std::vector<double>& values) {
        // A compound takes one value per child, in child order, and each is written as a double; a
        // compound with three children needs exactly three values.
        if (values.size() != plug.numChildren())
            return wrongCount(plug, plug.numChildren(), values.size());
        for (unsigned int i = 0; i < plug.numChildren(); ++i) {
            // A failure to queue one child returns before doIt runs the modifier, so children
            // queued before it are never applied either.
            const MStatus status = modifier.newPlugValueDouble(plug.child(i), values[i]);
            if (!status)
                return status;
        }
        return MS::kSuccess;
    }

    MStatus queueNumeric(const MPlug& plug, const host_detail::Attribute& attr,
                         const std::vector<double>& values) {
        // A count of 0 or 1 means a single scalar, written as a double. Larger counts build one
        // numeric data object, so a three-value attribute gets all three values together.
        const unsigned int count = MFnNumericData::valueCount(attr.numericType);
        if (values.size() != (count == 0 ? 1 : count))
            return wrongCount(plug, count == 0 ? 1 : count, values.size());
        if (count <= 1)
            return modifier.newPlugValueDouble(plug, values[0]);
        MFnNumericData data;
        const MObject object = data.create(attr.numericType);
        MStatus status;
        if (count == 2)
            status = data.setData(values[0], values[1]);
        else if (count == 3)
            status = data.setData(values[0], values[1], values[2]);
        else
            status = data.setData(values[0], values[1], values[2], values[3]);
        // The data object is queued only if filling it succeeded; otherwise the setData error is
        // returned.
        return status ? modifier.newPlugValue(plug, object) : status;
    }
};

// Registers the command under "setAttr"; the factory makes a new SetAttrCommand each time it is
// called.
host_commands::BuiltinCommands::Installer installer("setAttr",
                                                    []() -> void* { return new SetAttrCommand; });

} // namespace

} // namespace host_builtins
