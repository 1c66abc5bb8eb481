// python, pythonLog and stylusPressure: the Python bridge from scripts.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../commands/PythonBridge.h"

#include <maya/MPxCommand.h>

namespace host_builtins {

namespace {

using host_commands::PythonBridge;

class PythonCommand : public MPxCommand {
public:
    // A lone flag is refused so it is not run as Python text. An empty Python result leaves the
    // command's result unset.
    MStatus doIt(const MArgList& args) override {
        if (args.length() != 1 || args.isFlag(0))
            return invalid("python takes one text to run");
        std::string result;
        const MStatus status = PythonBridge::run(args.asString(0).asChar(), result);
        if (status && !result.empty())
            setResult(MString(result.c_str()));
        return status;
    }
};

class PythonLogCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        const MStatus status = parsed.parse(args, {{"cl", "clear", 0}});
        if (!status)
            return status;
        // -cl is checked before the query test, so -q -cl clears and returns nothing.
        if (parsed.isSet("cl")) {
            PythonBridge::clearLog();
            return MS::kSuccess;
        }
        if (!parsed.isQuery())
            return invalid("pythonLog needs -q or -clear");
        MStringArray texts;
        // The log's lines come back in the order the bridge keeps them.
        for (const std::string& text : PythonBridge::log())
            texts.append(MString(text.c_str()));
        setResult(texts);
        return MS::kSuccess;
    }
};

class StylusPressureCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status = parsed.parse(args, {});
        if (!status)
            return status;
        // In query mode the stored pressure is returned and any object is ignored.
        if (parsed.isQuery()) {
            setResult(PythonBridge::stylusPressure());
            return MS::kSuccess;
        }
        if (parsed.objectCount() != 1)
            return invalid("stylusPressure takes one number");
        // objectIndex maps the positional object back to its place in the raw arguments, so it can
        // be read as a number. A non-numeric value gives this usage error.
        const double pressure = args.asDouble(parsed.objectIndex(0), &status);
        if (!status)
            return invalid("stylusPressure takes one number");
        PythonBridge::setStylusPressure(pressure);
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer pythonInstaller("python", []() -> void* {
    return new PythonCommand;
});
host_commands::BuiltinCommands::Installer logInstaller("pythonLog", []() -> void* {
    return new PythonLogCommand;
});
host_commands::BuiltinCommands::Installer stylusInstaller("stylusPressure", []() -> void* {
    return new StylusPressureCommand;
});

} // namespace

} // namespace host_builtins
