// ls, objExists and nodeType: questions about the scene's nodes.

#include "BuiltinArgs.h"
#include "SceneLookup.h"

#include "../commands/BuiltinCommands.h"
#include "../graph/Registry.h"
#include "../graph/Scene.h"

#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>
#include <maya/MSelectionList.h>

namespace host_builtins {

namespace {

// ls [-type TYPE]... [-sl] [NAME...]: node names in creation order, the selection's items
// with -sl; a type keeps nodes of that type or a type derived from it.
class LsCommand : public MPxCommand {
public:
    // -hl returns at once and ignores the other flags. With no -sl and no names, the scene is
    // walked directly. Otherwise a selection list is built and filtered by type.
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status =
            parsed.parse(args, {{"typ", "type", 1}, {"sl", "selection", 0}, {"hl", "hilite", 0}});
        if (!status)
            return status;
        if (parsed.isSet("hl"))
            return listHilited();
        std::vector<std::string> types;
        // -type may be repeated; a node is kept if it matches any one of the collected types.
        for (unsigned int use = 0; use < parsed.useCount("typ"); ++use) {
            MString type;
            parsed.flagString("typ", type, 0, use);
            types.push_back(type.asChar());
        }
        // The fast path: every node in the scene, not just selected or named ones.
        if (!parsed.isSet("sl") && parsed.objectCount() == 0) {
            setResult(allNodeNames(types));
            return MS::kSuccess;
        }
        MSelectionList list;
        if (parsed.isSet("sl"))
            MGlobal::getActiveSelectionList(list);
        else {
            // Names that match nothing are simply not listed.
            for (unsigned int i = 0; i < parsed.objectCount(); ++i)
                list.add(parsed.objectString(i));
        }
        MStringArray names;
        for (unsigned int i = 0; i < list.length(); ++i) {
            MObject node;
            // The status is not checked. A failed lookup leaves node null, so hasType rejects it
            // when types are given; with no types the item's strings are still listed.
            list.getDependNode(i, node);
            if (!types.empty() && !hasType(node, types))
                continue;
            MStringArray strings;
            // One item can yield several selection strings; all are appended in order.
            list.getSelectionStrings(i, strings);
            for (unsigned int s = 0; s < strings.length(); ++s)
                names.append(strings[s]);
        }
        setResult(names);
        return MS::kSuccess;
    }

private:
    // Partial path names of the hilite list's objects.
    static MStatus listHilited() {
        // Items with a valid DAG path give their partial path name. Other items fall back to the
        // dependency node's name, and items that are neither are skipped.
        MSelectionList list;
        MGlobal::getHiliteList(list);
        MStringArray names;
        for (unsigned int i = 0; i < list.length(); ++i) {
            MDagPath path;
            MObject node;
            if (list.getDagPath(i, path) && path.isValid())
                names.append(path.partialPathName());
            else if (list.getDependNode(i, node))
                names.append(nodeName(node));
        }
        setResult(names);
        return MS::kSuccess;
    }

    // Every node's name in creation order; straight from the scene, since a selection list
    // looks for duplicates on every addition.
    static MStringArray allNodeNames(const std::vector<std::string>& types) {
        MStringArray names;
        for (const auto& node : host_detail::Scene::instance().nodes()) {
            // Default nodes are never listed by the fast path.
            if (node->isDefault)
                continue;
            // The raw scene node is wrapped as an MObject so the same hasType check serves both
            // paths.
            if (types.empty() || hasType(host_detail::ObjectAccess::wrap(node.get()), types))
                names.append(MString(node->name.c_str()));
        }
        return names;
    }

    static bool hasType(const MObject& node, const std::vector<std::string>& types) {
        // Objects that are not scene Nodes convert to null and never match a type.
        const host_detail::Node* impl = host_detail::ObjectAccess::as<host_detail::Node>(node);
        if (impl == nullptr)
            return false;
        for (const std::string& type : types) {
            // isA also accepts derived types, so asking for a base type keeps all its subtypes.
            if (impl->type.isA(type))
                return true;
        }
        return false;
    }
};

class ObjExistsCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("objExists takes one name");
        MSelectionList list;
        // A name that matches nothing gives false, not an error: either add fails or the list
        // stays empty.
        setResult(static_cast<bool>(list.add(parsed.objectString(0))) && list.length() > 0);
        return MS::kSuccess;
    }
};

class NodeTypeCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("nodeType takes one node name");
        MSelectionList list;
        MObject node;
        // Short-circuits in order: add, then non-empty, then the first item's dependency node.
        // Only the first match is used when a name matches several.
        if (!list.add(parsed.objectString(0)) || list.length() == 0 || !list.getDependNode(0, node))
            return MStatus(MS::kNotFound,
                           MString("No object matches name: ") + parsed.objectString(0));
        // nodeTypeName gives the node's own type, not a base type.
        setResult(nodeTypeName(node));
        return MS::kSuccess;
    }
};

// These register the three query commands by name.
host_commands::BuiltinCommands::Installer lsInstaller("ls",
                                                      []() -> void* { return new LsCommand; });
host_commands::BuiltinCommands::Installer existsInstaller("objExists", []() -> void* {
    return new ObjExistsCommand;
});
host_commands::BuiltinCommands::Installer typeInstaller("nodeType", []() -> void* {
    return new NodeTypeCommand;
});

} // namespace

} // namespace host_builtins
