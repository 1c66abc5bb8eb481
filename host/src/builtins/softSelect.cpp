// softSelect -sse on|off [-ssd DISTANCE]; softSelect -q -sse | -q -ssd: the soft selection
// settings. Settings, not scene changes, so nothing enters the undo queue.

#include "BuiltinArgs.h"

#include "../commands/BuiltinCommands.h"
#include "../selection/SoftSelectionSettings.h"

#include <maya/MPxCommand.h>

#include <cmath>

namespace host_builtins {

namespace {

// Reads and writes the shared soft selection settings directly and returns query results through
// setResult.
class SoftSelectCommand : public MPxCommand {
public:
    MStatus doIt(const MArgList& args) override {
        BuiltinArgs parsed;
        MStatus status =
            parsed.parse(args, {{"sse", "softSelectEnabled", 1}, {"ssd", "softSelectDistance", 1}});
        if (!status)
            return status;
        if (parsed.objectCount() != 0)
            return invalid("softSelect takes no objects");
        if (parsed.isQuery())
            return query(parsed);
        return apply(parsed);
    }

private:
    MStatus query(const BuiltinArgs& parsed) {
        const auto& settings = host_detail::SoftSelectionSettings::instance();
        // A query answers one setting, so naming both flags is rejected.
        if (parsed.isSet("sse") && parsed.isSet("ssd"))
            return invalid("softSelect -q takes one flag at a time");
        if (parsed.isSet("sse")) {
            // The enabled flag is reported as the integer 1 or 0.
            setResult(settings.enabled ? 1 : 0);
            return MS::kSuccess;
        }
        if (parsed.isSet("ssd")) {
            setResult(settings.distance);
            return MS::kSuccess;
        }
        return invalid("softSelect -q needs -softSelectEnabled or -softSelectDistance");
    }

    // Both values are read before either is set, so a bad one changes nothing.
    MStatus apply(const BuiltinArgs& parsed) {
        // Each local starts from the current setting, so a flag that is left out keeps its value,
        // and a call with no flags succeeds without changing anything.
        auto& settings = host_detail::SoftSelectionSettings::instance();
        bool enabled = settings.enabled;
        double distance = settings.distance;
        MStatus status;
        if (parsed.isSet("sse") && !(status = parsed.flagBool("sse", enabled)))
            return status;
        if (parsed.isSet("ssd")) {
            if (!(status = parsed.flagDouble("ssd", distance)))
                return status;
            // NaN, infinity, zero and negative distances are all rejected; for example, -ssd 0
            // fails.
            if (!std::isfinite(distance) || distance <= 0.0)
                return invalid("the soft selection distance must be a positive number");
        }
        // Both settings are written only after both values have passed their checks.
        settings.enabled = enabled;
        settings.distance = distance;
        return MS::kSuccess;
    }
};

host_commands::BuiltinCommands::Installer installer("softSelect", []() -> void* {
    return new SoftSelectCommand;
});

} // namespace

} // namespace host_builtins
