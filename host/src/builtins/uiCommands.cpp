// hotkeySet and inViewMessage: what the user interface asks of the host's windows, kept as
// state (hotkey sets) or shown as a line (in-view messages) since this host has no windows.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"

#include <maya/MGlobal.h>
#include <maya/MPxCommand.h>

#include <algorithm>
#include <string>
#include <vector>

namespace host_builtins {

namespace {

// The set list starts with the single entry "Default", which is also the starting current set;
// nothing in this file removes names from the list.
struct HotkeySets {
    std::vector<std::string> names{"Default"};
    std::string current = "Default";
};

HotkeySets& hotkeySets() {
    // A function-local static, created on first use and shared by all hotkeySet calls.
    static HotkeySets sets;
    return sets;
}

bool hotkeySetExists(const std::string& name) {
    const auto& names = hotkeySets().names;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// hotkeySet NAME [-source SET] makes a set; -e -current NAME makes one current; -q -current
// and -q -exists NAME ask.
class HotkeySetCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status =
            parsed.parse(args, {{"cu", "current", 1}, {"ex", "exists", 1}, {"src", "source", 1}});
        if (!status)
            return status;
        // The order of checks is: query, then edit with -current, then create. An edit without
        // -current falls through to the create path.
        if (parsed.isQuery())
            return query(parsed);
        if (parsed.isEdit() && parsed.isSet("cu")) {
            MString name;
            parsed.flagString("cu", name);
            // Only a name already in the list can become current.
            if (!hotkeySetExists(name.asChar()))
                return MStatus(MS::kNotFound, MString("Hotkey set does not exist: ") + name);
            hotkeySets().current = name.asChar();
            return MS::kSuccess;
        }
        if (parsed.objectCount() != 1)
            return invalid("hotkeySet needs a set name, or -q or -e");
        const std::string name = parsed.objectString(0).asChar();
        // Names are compared exactly, so "default" counts as a different set from "Default".
        if (hotkeySetExists(name))
            return MStatus(MS::kFailure, MString(("Hotkey set already exists: " + name).c_str()));
        hotkeySets().names.push_back(name);
        setResult(MString(name.c_str()));
        return MS::kSuccess;
    }

private:
    MStatus query(const BuiltinArgs& parsed) {
        // When both -current and -exists are given, -current is answered.
        if (parsed.isSet("cu")) {
            setResult(MString(hotkeySets().current.c_str()));
            return MS::kSuccess;
        }
        if (parsed.isSet("ex") && parsed.objectCount() == 1) {
            setResult(hotkeySetExists(parsed.objectString(0).asChar()));
            return MS::kSuccess;
        }
        return invalid("hotkeySet -q needs -current, or -exists with a set name");
    }
};

class InViewMessageCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {{"msg", "message", 1},
                                             {"smg", "statusMessage", 1},
                                             {"pos", "position", 1},
                                             {"dk", "dragKill", 0},
                                             {"f", "fade", 0},
                                             {"fst", "fadeStayTime", 1},
                                             {"a", "alpha", 1}});
        if (!status)
            return status;
        MString text;
        // -msg takes precedence over -smg when both are given.
        if (parsed.isSet("msg"))
            status = parsed.flagString("msg", text);
        else if (parsed.isSet("smg"))
            status = parsed.flagString("smg", text);
        else
            return invalid("inViewMessage needs -msg TEXT");
        if (status)
            MGlobal::displayInfo(MString("// InView: ") + text + " //");
        return status;
    }
};

host_commands::BuiltinCommands::Installer hotkeyInstaller("hotkeySet", []() -> void* {
    return new HotkeySetCommand;
});
host_commands::BuiltinCommands::Installer inViewInstaller("inViewMessage", []() -> void* {
    return new InViewMessageCommand;
});

} // namespace

} // namespace host_builtins
