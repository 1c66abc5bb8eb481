// joint, skinCluster and skinPercent.

#include "BuiltinArgs.h"
#include "ModifierCommand.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"
#include "../geometry/meshShapeOf.h"
#include "../skinning/bindSkin.h"
#include "../skinning/createJoint.h"
#include "../skinning/skinClusterInfluences.h"
#include "../skinning/skinPercent.h"

#include <maya/MDagPath.h>
#include <maya/MFnSingleIndexedComponent.h>

namespace host_builtins {

namespace {

// The first selected joint, or the null object.
MObject selectedJoint() {
    // The active selection is scanned in order and the first joint found wins; entries whose
    // dependency node cannot be read are skipped.
    MSelectionList selection;
    MGlobal::getActiveSelectionList(selection);
    for (unsigned int i = 0; i < selection.length(); ++i) {
        MObject node;
        if (selection.getDependNode(i, node) && node.hasFn(MFn::kJoint))
            return node;
    }
    return MObject();
}

// joint -p X Y Z [-n NAME]: below the selected joint, and selected afterwards.
class JointCommand : public ModifierCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        // -p takes three values and -n one.
        MStatus status = parsed.parse(args, {{"p", "position", 3}, {"n", "name", 1}});
        if (!status)
            return status;
        if (parsed.objectCount() != 0)
            return invalid("joint takes no objects");
        host_detail::CreateJointOptions options;
        // The loop runs only when -p is given, so without it the position keeps the
        // CreateJointOptions default. For -p 1 2 3, i chooses x = 1, y = 2, z = 3.
        for (unsigned int i = 0; i < 3 && parsed.isSet("p"); ++i) {
            double value = 0.0;
            if (!(status = parsed.flagDouble("p", value, i)))
                return status;
            (i == 0   ? options.position.x
             : i == 1 ? options.position.y
                      : options.position.z) = value;
        }
        if (parsed.isSet("n")) {
            MString name;
            parsed.flagString("n", name);
            options.name = name.asChar();
        }
        // The parent is read from the selection before the new joint replaces it; with no joint
        // selected, the parent is the null object.
        options.parent = selectedJoint();
        MObject joint;
        if (!(status = host_detail::createJoint(modifier, options, joint)))
            return status;
        // Called before the selection is replaced, so what it keeps is the selection from before
        // the new joint.
        rememberSelection();
        MSelectionList selection;
        selection.add(joint);
        MGlobal::setActiveSelectionList(selection);
        selectionChanged();
        setResult(nodeName(joint));
        return MS::kSuccess;
    }
};

// Errors from findNode pass through unchanged; a node that is found but has no skin cluster
// function set becomes an invalid-argument error.
MStatus findSkinCluster(const MString& name, MObject& skinCluster) {
    MStatus status = findNode(name, skinCluster);
    if (status && !skinCluster.hasFn(MFn::kSkinClusterFilter))
        return invalid(std::string(name.asChar()) + " is not a skin cluster");
    return status;
}

// skinCluster -tsb [-mi N] [-dr D] [-n NAME] JOINT... MESH (the selection when no objects are
// named); skinCluster -e -ai JOINT / -ri JOINT SKINCLUSTER.
class SkinClusterCommand : public ModifierCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"tsb", "toSelectedBones", 0},
                                             {"mi", "maximumInfluences", 1},
                                             {"dr", "dropoffRate", 1},
                                             {"n", "name", 1},
                                             {"ai", "addInfluence", 1},
                                             {"ri", "removeInfluence", 1}});
        if (!status)
            return status;
        // -e selects editing an existing skin cluster; without it, the command binds a new one.
        return parsed.isEdit() ? edit(parsed) : bind(parsed);
    }

private:
    MStatus bind(const BuiltinArgs& parsed) {
        host_detail::BindSkinOptions options;
        MStatus status;
        // Each flag is parsed only when it is set, and a failed parse leaves its error in status;
        // flags that are not set keep the BindSkinOptions defaults.
        if ((parsed.isSet("mi") && !(status = parsed.flagInt("mi", options.maxInfluences))) ||
            (parsed.isSet("dr") && !(status = parsed.flagDouble("dr", options.dropoffRate))))
            return status;
        // This check runs after parsing, so it applies to the default value as well as to a value
        // given with -mi.
        if (options.maxInfluences < 1)
            return invalid("-mi must be at least 1");
        if (parsed.isSet("n")) {
            MString name;
            parsed.flagString("n", name);
            options.name = name.asChar();
        }
        MSelectionList objects;
        // With no named objects, the active selection supplies the joints and the mesh.
        if (parsed.objectCount() == 0)
            MGlobal::getActiveSelectionList(objects);
        else if (!(status = selectionFromNames(parsed.objectStrings(), objects)))
            return status;
        // Joints are gathered in order and the first node with a mesh shape becomes the mesh; a
        // second mesh, or any other node, is an error. For example, "j1 j2 pCube1 pCube2" fails at
        // pCube2.
        for (unsigned int i = 0; i < objects.length(); ++i) {
            MObject node;
            objects.getDependNode(i, node);
            if (node.hasFn(MFn::kJoint))
                options.joints.push_back(node);
            else if (!host_detail::meshShapeOf(node).isNull() && options.mesh.isNull())
                options.mesh = node;
            else
                return invalid(std::string(nodeName(node).asChar()) +
                               " is neither a joint nor a mesh");
        }
        // Both parts are required, so a selection holding only joints, or only a mesh, is rejected
        // here.
        if (options.joints.empty() || options.mesh.isNull())
            return invalid("skinCluster needs at least one joint and a mesh");
        MObject skinCluster;
        if (!(status = host_detail::bindSkin(modifier, options, skinCluster)))
            return status;
        // The result is the name of the new skin cluster.
        setResult(nodeName(skinCluster));
        return MS::kSuccess;
    }

    MStatus edit(const BuiltinArgs& parsed) {
        // The only object in edit mode is the skin cluster; the joint comes from the -ai or -ri
        // argument.
        if (parsed.objectCount() != 1)
            return invalid("skinCluster -e needs the skin cluster");
        MObject skinCluster;
        MStatus status = findSkinCluster(parsed.objectString(0), skinCluster);
        if (!status)
            return status;
        const bool adding = parsed.isSet("ai");
        // Exactly one of -ai and -ri must be given, since adding equals removing exactly when both
        // or neither are set.
        if (adding == parsed.isSet("ri"))
            return invalid("skinCluster -e needs one of -ai or -ri");
        MString jointName;
        parsed.flagString(adding ? "ai" : "ri", jointName);
        MObject joint;
        if (!(status = findNode(jointName, joint)))
            return status;
        return adding ? host_detail::addInfluence(modifier, skinCluster, joint)
                      : host_detail::removeInfluence(modifier, skinCluster, joint);
    }
};

// skinPercent -q -v|-t SKINCLUSTER MESH.vtx[N]
class SkinPercentCommand : public MPxCommand {
public:
    // Only answers queries and changes nothing, which is why it has no modifier.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"v", "value", 0}, {"t", "transform", 1}});
        if (!status)
            return status;
        // Requires -q together with exactly one of -v and -t.
        if (!parsed.isQuery() || parsed.isSet("v") == parsed.isSet("t"))
            return invalid("skinPercent answers -q with one of -v or -t");
        if (parsed.objectCount() != 2)
            return invalid("skinPercent -q takes the skin cluster and one vertex");
        MObject skinCluster;
        if (!(status = findSkinCluster(parsed.objectString(0), skinCluster)))
            return status;
        int vertex = 0;
        if (!(status = vertexNamed(parsed.objectString(1), vertex)))
            return status;
        host_detail::SkinPercentQuery query;
        if (!(status = host_detail::querySkinPercent(skinCluster, static_cast<unsigned int>(vertex),
                                                     query)))
            return status;
        // -v returns the weights as a double array in query order; -t returns the influence names
        // as strings.
        if (parsed.isSet("v")) {
            MDoubleArray weights;
            for (double weight : query.weights)
                weights.append(weight);
            setResult(weights);
        } else {
            MStringArray names;
            for (const std::string& name : query.influences)
                names.append(MString(name.c_str()));
            setResult(names);
        }
        return MS::kSuccess;
    }

private:
    // The name is resolved through a selection list and must give one item with a single-indexed
    // component of exactly one element. "pCube1.vtx[5]" gives 5, while "pCube1.vtx[0:2]" (three
    // elements) and a bare object name (no component) are rejected.
    static MStatus vertexNamed(const MString& name, int& vertex) {
        MSelectionList list;
        MDagPath path;
        MObject component;
        MIntArray vertices;
        const MStatus added = list.add(name);
        if (!added)
            return added;
        if (list.length() == 1 && list.getDagPath(0, path, component) && !component.isNull() &&
            MFnSingleIndexedComponent(component).getElements(vertices) && vertices.length() == 1) {
            vertex = vertices[0];
            return MS::kSuccess;
        }
        return invalid(std::string("skinPercent needs one vertex, not ") + name.asChar());
    }
};

// Each installer registers one command name with a factory that makes a new command object.
host_commands::BuiltinCommands::Installer jointInstaller("joint", []() -> void* {
    return new JointCommand;
});
host_commands::BuiltinCommands::Installer skinInstaller("skinCluster", []() -> void* {
    return new SkinClusterCommand;
});
host_commands::BuiltinCommands::Installer percentInstaller("skinPercent", []() -> void* {
    return new SkinPercentCommand;
});

} // namespace

} // namespace host_builtins
