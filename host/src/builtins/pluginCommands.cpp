// loadPlugin, unloadPlugin and pluginInfo.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../plugins/PluginLoader.h"

#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

// Copies the strings in order; an empty vector gives an empty array.
MStringArray toArray(const std::vector<std::string>& texts) {
    MStringArray array;
    for (const std::string& text : texts)
        array.append(MString(text.c_str()));
    return array;
}

class LoadPluginCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"qt", "quiet", 0}});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("loadPlugin takes one plug-in name or path");
        std::string name;
        // On success, name holds the loaded plug-in's name, which becomes the result. On failure,
        // no result is set and the loader's status is returned.
        status = host_plugins::loadPlugin(parsed.objectString(0).asChar(), name);
        if (status)
            setResult(MString(name.c_str()));
        return status;
    }
};

class UnloadPluginCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"f", "force", 0}});
        if (!status)
            return status;
        if (parsed.objectCount() != 1)
            return invalid("unloadPlugin takes one plug-in name");
        // A path names the plug-in it would load.
        const std::string name = host_plugins::pluginNameOf(parsed.objectString(0).asChar());
        // -f is handed to the loader as the force setting.
        status = host_plugins::unloadPlugin(name, parsed.isSet("f"));
        if (status)
            setResult(MString(name.c_str()));
        return status;
    }
};

class PluginInfoCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"l", "loaded", 0},
                                             {"v", "version", 0},
                                             {"vd", "vendor", 0},
                                             {"p", "path", 0},
                                             {"c", "command", 0},
                                             {"dn", "dependNode", 0},
                                             {"d", "data", 0},
                                             {"ls", "listPlugins", 0}});
        if (!status)
            return status;
        // Only query mode is answered; an edit or plain call is refused before any lookup.
        if (!parsed.isQuery())
            return invalid("pluginInfo only answers queries (-q)");
        // -ls is checked before the object count, so it needs no plug-in name.
        if (parsed.isSet("ls")) {
            setResult(toArray(host_plugins::loadedPlugins()));
            return MS::kSuccess;
        }
        if (parsed.objectCount() != 1)
            return invalid("pluginInfo -q needs a plug-in name");
        // A path is reduced to its plug-in name, so name and path queries agree.
        const std::string name = host_plugins::pluginNameOf(parsed.objectString(0).asChar());
        // -l is answered without the info lookup, so asking about a plug-in that is not loaded
        // gives false rather than an error.
        if (parsed.isSet("l")) {
            setResult(host_plugins::isLoaded(name));
            return MS::kSuccess;
        }
        host_plugins::PluginInfo info;
        // Every flag below needs this info, so a failed lookup fails the whole query.
        status = host_plugins::pluginInfo(name, info);
        if (!status)
            return status;
        // Only the first set flag in this order is answered; for example, -v -vd returns just the
        // version.
        if (parsed.isSet("v"))
            setResult(MString(info.version.c_str()));
        else if (parsed.isSet("vd"))
            setResult(MString(info.vendor.c_str()));
        else if (parsed.isSet("p"))
            setResult(MString(info.path.c_str()));
        else if (parsed.isSet("c"))
            setResult(toArray(info.commands));
        else if (parsed.isSet("dn"))
            setResult(toArray(info.nodeTypes));
        else if (parsed.isSet("d"))
            setResult(toArray(info.dataTypes));
        else
            return invalid("pluginInfo -q needs a flag that says what to query");
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer loadInstaller("loadPlugin", []() -> void* {
    return new LoadPluginCommand;
});
host_commands::BuiltinCommands::Installer unloadInstaller("unloadPlugin", []() -> void* {
    return new UnloadPluginCommand;
});
host_commands::BuiltinCommands::Installer infoInstaller("pluginInfo", []() -> void* {
    return new PluginInfoCommand;
});

} // namespace

} // namespace host_builtins
