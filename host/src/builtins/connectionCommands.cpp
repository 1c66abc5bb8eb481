// connectAttr, disconnectAttr and listConnections.

#include "BuiltinArgs.h"
#include "ModifierCommand.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>

namespace host_builtins {

namespace {

// Both connecting commands need exactly two object arguments, source first and destination second;
// the destination is looked up only if the source was found.
MStatus findPlugPair(const BuiltinArgs& parsed, const char* command, MPlug& source,
                     MPlug& destination) {
    if (parsed.objectCount() != 2)
        return invalid(std::string(command) + " takes a source and a destination plug");
    MStatus status = findPlug(parsed.objectString(0), source);
    if (status)
        status = findPlug(parsed.objectString(1), destination);
    return status;
}

// connectAttr SRC DST [-f]: -f first breaks the connection that feeds DST.
class ConnectAttrCommand : public ModifierCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"f", "force", 0}});
        MPlug source, destination;
        // The assignment inside the condition keeps whichever status failed, from parsing or from
        // the plug lookup.
        if (!status || !(status = findPlugPair(parsed, "connectAttr", source, destination)))
            return status;
        // A destination has at most one source, so this finds the connection that -f would have to
        // break.
        const MPlug feeding = destination.source();
        if (!feeding.isNull()) {
            // Connecting a pair that is already connected fails instead of doing nothing.
            if (feeding == source)
                return MStatus(MS::kFailure, MString("") + source.name() +
                                                 " is already connected to " + destination.name());
            if (!parsed.isSet("f"))
                return MStatus(MS::kFailure, MString("") + destination.name() +
                                                 " is already connected from " + feeding.name() +
                                                 "; use -f to replace the connection");
            // The break and the new connection sit on the same modifier, so undo restores the old
            // source and redo replaces it again.
            modifier.disconnect(feeding, destination);
        }
        modifier.connect(source, destination);
        if (!(status = modifier.doIt())) {
            // If doIt fails part way, undoIt reverts what it had already applied, leaving the
            // scene unchanged.
            modifier.undoIt();
            return status;
        }
        // The result repeats the names as typed, not the plugs' full names.
        setResult(MString("Connected ") + parsed.objectString(0) + " to " + parsed.objectString(1) +
                  ".");
        return MS::kSuccess;
    }
};

class DisconnectAttrCommand : public ModifierCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        MPlug source, destination;
        if (!status || !(status = findPlugPair(parsed, "disconnectAttr", source, destination)))
            return status;
        // Only the exact source of the destination can be disconnected; a destination fed from any
        // other plug fails here.
        if (destination.source() != source)
            return MStatus(MS::kFailure, MString("") + source.name() + " is not connected to " +
                                             destination.name());
        modifier.disconnect(source, destination);
        if (!(status = modifier.doIt()))
            modifier.undoIt();
        return status;
    }
};

// listConnections PLUG|NODE [-s on|off] [-d on|off] [-p]: the nodes (plugs with -p) at the
// other ends, sources first for each plug.
class ListConnectionsCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        // Each flag takes one on/off value, so -p is written as '-p on'.
        MStatus status =
            parsed.parse(args, {{"s", "source", 1}, {"d", "destination", 1}, {"p", "plugs", 1}});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("listConnections takes one plug or node");
        bool sources = true, destinations = true, plugs = false;
        // Each flag is read only when given; by default both directions are listed as node names.
        // Short-circuiting stops at the first bad value, and its status is returned.
        if ((parsed.isSet("s") && !(status = parsed.flagBool("s", sources))) ||
            (parsed.isSet("d") && !(status = parsed.flagBool("d", destinations))) ||
            (parsed.isSet("p") && !(status = parsed.flagBool("p", plugs))))
            return status;
        MPlugArray mine;
        if (!(status = plugsNamed(parsed.objectString(0), mine)))
            return status;
        MStringArray names;
        for (unsigned int i = 0; i < mine.length(); ++i) {
            MPlugArray others;
            // For each plug, its sources are appended before its destinations.
            if (sources) {
                mine[i].connectedTo(others, true, false);
                append(others, plugs, names);
            }
            if (destinations) {
                mine[i].connectedTo(others, false, true);
                append(others, plugs, names);
            }
        }
        setResult(names);
        return MS::kSuccess;
    }

private:
    // A name is tried as a plug first and only then as a node, so 'node.attr' lists that attribute
    // while 'node' lists every connected plug of the node.
    static MStatus plugsNamed(const MString& name, MPlugArray& out) {
        MPlug plug;
        if (findPlug(name, plug)) {
            if (!plug.isArray() || plug.isElement()) {
                out.append(plug);
                return MS::kSuccess;
            }
            // A whole array's connections are its elements'.
            MIntArray indices;
            // Only elements that exist are visited; an array with none gives an empty list and
            // success.
            plug.getExistingArrayAttributeIndices(indices);
            for (unsigned int i = 0; i < indices.length(); ++i)
                out.append(plug.elementByLogicalIndex(static_cast<unsigned int>(indices[i])));
            return MS::kSuccess;
        }
        MObject node;
        const MStatus status = findNode(name, node);
        if (status)
            MFnDependencyNode(node).getConnections(out);
        return status;
    }

    // With plugs false, a node connected through several plugs appears once per plug, in the order
    // the connections were found.
    static void append(const MPlugArray& others, bool plugs, MStringArray& names) {
        for (unsigned int i = 0; i < others.length(); ++i)
            names.append(plugs ? others[i].name() : nodeName(others[i].node()));
    }
};

// Each installer pairs a command name with a lambda that returns a new command object as void*.
host_commands::BuiltinCommands::Installer connectInstaller("connectAttr", []() -> void* {
    return new ConnectAttrCommand;
});
host_commands::BuiltinCommands::Installer disconnectInstaller("disconnectAttr", []() -> void* {
    return new DisconnectAttrCommand;
});
host_commands::BuiltinCommands::Installer listInstaller("listConnections", []() -> void* {
    return new ListConnectionsCommand;
});

} // namespace

} // namespace host_builtins
