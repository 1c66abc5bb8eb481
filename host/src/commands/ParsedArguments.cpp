/*
 * Parses a command's argument list against a syntax in four passes that share one ArgumentParse.
 * Modes come first, so query mode is known before any flag's values are counted; then flags with
 * their values; then the command arguments, taken from what the flags left over; and last the
 * objects. Each pass runs only if the one before succeeded, and each failure is a
 * kInvalidParameter status whose text names the flag or argument as written. parseArguments copies
 * the syntax and list into the result before parsing, so recorded positions stay valid, and
 * empties the result on failure.
 */
#include "ParsedArguments.h"

#include "ArgumentValues.h"

#include "../script/ScriptError.h"

#include <maya/MGlobal.h>

#include <string>
#include <string_view>

namespace host_detail {

// findFlag gives the flag's position in the syntax, which is also its slot in uses, since run
// sizes uses to the flag count; a null name is looked up as an empty one.
const std::vector<FlagUse>* ParsedArguments::usesOf(const char* flagName) const {
    const int index = syntax.findFlag(flagName != nullptr ? flagName : "");
    return index < 0 ? nullptr : &uses[static_cast<std::size_t>(index)];
}

namespace {

MStatus parseError(const std::string& text) {
    return MStatus(MS::kInvalidParameter, MString(text));
}

// Example: 1 gives "1 argument" and 3 gives "3 arguments".
std::string argumentCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " argument" : " arguments");
}

// These are the value kinds that can hold a scene item name, and the only ones namesSceneItem
// probes.
bool isTextType(MSyntax::MArgType type) {
    return type == MSyntax::kString || type == MSyntax::kSelectionItem;
}

// What a flag on the command line stands for once the modes are told apart.
enum class FlagRole { kQuery, kEdit, kCommandFlag, kUnknown };

// Holds the passes' working state. roles and flagIndices have one slot per argument position but
// are set only for flags, and leftovers collects non-flag positions in order, serving first the
// command arguments and then the objects.
class ArgumentParse {
public:
    ArgumentParse(const SyntaxData& syntax, const MArgList& args, ParsedArguments& parsed)
        : syntax(syntax), args(args), parsed(parsed), count(args.length()) {}

    MStatus run() {
        // uses is sized before any pass, because readFlagUse indexes it by flag position and
        // usesOf relies on it matching the flag count.
        parsed.uses.assign(syntax.flags.size(), {});
        MStatus status = resolveModes();
        if (status)
            status = readFlags();
        if (status)
            status = readCommandArguments();
        if (status)
            status = readObjects();
        return status;
    }

private:
    const SyntaxData& syntax;
    const MArgList& args;
    ParsedArguments& parsed;
    const unsigned int count;
    std::vector<FlagRole> roles;
    std::vector<int> flagIndices;
    std::vector<unsigned int> leftovers;

    std::string writtenFlag(unsigned int position) const { return args.flag(position).str(); }

    bool isModeName(std::string_view name, const char* shortName, const char* longName) const {
        return name == shortName || name == longName;
    }

    // -q and -e may also be names of the command's own flags (a short "-e" for "-enabled"
    // is common). Such a name is the command's flag when a value of its kind follows it, or
    // when the other mode is already chosen; otherwise it selects the mode.
    FlagRole roleOf(unsigned int position, int flagIndex) const {
        const std::string written = writtenFlag(position);
        const std::string_view name = flagNameWithoutDash(written);
        FlagRole mode = FlagRole::kUnknown;
        if (syntax.queryEnabled && isModeName(name, "q", "query"))
            mode = FlagRole::kQuery;
        else if (syntax.editEnabled && isModeName(name, "e", "edit"))
            mode = FlagRole::kEdit;
        // A name the syntax lacks is either a mode or unknown, and readFlags rejects unknown.
        if (flagIndex < 0)
            return mode;
        if (mode == FlagRole::kUnknown)
            return FlagRole::kCommandFlag;
        // Once a mode has been chosen by a flag further left, the other mode's name can only be
        // the command's flag; e.g. after -q, a later -e that the syntax defines is read as that
        // flag.
        if ((mode == FlagRole::kEdit && parsed.query) || (mode == FlagRole::kQuery && parsed.edit))
            return FlagRole::kCommandFlag;
        const FlagDefinition& flag = syntax.flags[static_cast<std::size_t>(flagIndex)];
        const unsigned int next = position + 1;
        // Only the first value kind is checked: with an int-valued -e, "-e 1" is the flag, while a
        // bare "-e" selects edit mode.
        if (!flag.valueTypes.empty() && next < count && !args.isFlag(next) &&
            valueProblem(args, next, flag.valueTypes.front()).empty())
            return FlagRole::kCommandFlag;
        return mode;
    }

    // Modes first: in query mode flag values are optional, wherever -q stands.
    MStatus resolveModes() {
        // Positions that are not flags keep kUnknown and -1; readFlags looks at roles only for
        // flags.
        roles.assign(count, FlagRole::kUnknown);
        flagIndices.assign(count, -1);
        for (unsigned int i = 0; i < count; ++i) {
            if (!args.isFlag(i))
                continue;
            flagIndices[i] = syntax.findFlag(writtenFlag(i));
            roles[i] = roleOf(i, flagIndices[i]);
            // The flags accumulate across the loop, so roleOf for later flags sees the modes
            // chosen by earlier ones.
            parsed.query = parsed.query || roles[i] == FlagRole::kQuery;
            parsed.edit = parsed.edit || roles[i] == FlagRole::kEdit;
        }
        if (parsed.query && parsed.edit)
            return parseError("Flags '-query' and '-edit' cannot be used together");
        return MS::kSuccess;
    }

    MStatus readFlags() {
        unsigned int i = 0;
        while (i < count) {
            // A non-flag position that no flag consumed as a value becomes a leftover, to be read
            // as a command argument or an object.
            if (!args.isFlag(i)) {
                leftovers.push_back(i++);
                continue;
            }
            if (roles[i] == FlagRole::kUnknown)
                return parseError("Flag '" + writtenFlag(i) + "' is not valid for this command");
            // Mode flags take no values, so only the flag itself is skipped.
            if (roles[i] != FlagRole::kCommandFlag) {
                ++i;
                continue;
            }
            unsigned int valueCount = 0;
            MStatus status = readFlagUse(i, valueCount);
            if (!status)
                return status;
            // Skips the flag and the values it took, so those values never reach leftovers.
            i += 1 + valueCount;
        }
        return MS::kSuccess;
    }

    MStatus readFlagUse(unsigned int position, unsigned int& valueCount) {
        const std::size_t index = static_cast<std::size_t>(flagIndices[position]);
        const FlagDefinition& flag = syntax.flags[index];
        // A second use of a single-use flag fails; the uses of a multiUse flag are appended in
        // order.
        if (!parsed.uses[index].empty() && !flag.multiUse)
            return parseError("Flag '" + writtenFlag(position) + "' can be used only once");
        // Values are optional only in query mode, and even then not for a flag that wants its full
        // arguments when queried unless those are marked optional.
        const bool valuesOptional =
            parsed.query && (!flag.queryWithFullArgs || flag.queryArgsOptional);
        MStatus status = valuesOptional ? optionalValueCount(position, flag, valueCount)
                                        : requiredValueCount(position, flag, valueCount);
        if (!status)
            return status;
        // firstValue is position + 1 even when no values were taken; valueCount says how many
        // there are.
        parsed.uses[index].push_back(FlagUse{position, position + 1, valueCount});
        ++parsed.flagUseCount;
        return MS::kSuccess;
    }

    MStatus requiredValueCount(unsigned int position, const FlagDefinition& flag,
                               unsigned int& valueCount) const {
        // Every value must be present, must not be a flag and must be of its kind; e.g. a flag
        // with two values followed by "1 -x" fails with "needs 2 arguments".
        const std::size_t needed = flag.valueTypes.size();
        for (std::size_t k = 0; k < needed; ++k) {
            const unsigned int value = position + 1 + static_cast<unsigned int>(k);
            if (value >= count || args.isFlag(value))
                return parseError("Flag '" + writtenFlag(position) + "' needs " +
                                  argumentCount(needed));
            const std::string problem = valueProblem(args, value, flag.valueTypes[k]);
            if (!problem.empty())
                return parseError("Invalid argument type for flag '" + writtenFlag(position) + "'" +
                                  valueOrdinal(k, needed) + ": " + problem);
        }
        valueCount = static_cast<unsigned int>(needed);
        return MS::kSuccess;
    }

    // Example: k = 1 and needed = 3 give " (value 2 of 3)"; a single-value flag gets no suffix.
    static std::string valueOrdinal(std::size_t k, std::size_t needed) {
        if (needed == 1)
            return std::string();
        return " (value " + std::to_string(k + 1) + " of " + std::to_string(needed) + ")";
    }

    // A queried flag is usually written bare, but flags that pick what to query (a layer id,
    // a target) keep their values. The values are taken when all of them are there and read
    // as their kinds; a text naming a scene item is left to the objects.
    MStatus optionalValueCount(unsigned int position, const FlagDefinition& flag,
                               unsigned int& valueCount) const {
        // All or nothing: a missing, mistyped or scene-item value leaves valueCount at 0, so even
        // values already matched go to leftovers as arguments or objects.
        valueCount = 0;
        const std::size_t needed = flag.valueTypes.size();
        for (std::size_t k = 0; k < needed; ++k) {
            const unsigned int value = position + 1 + static_cast<unsigned int>(k);
            if (value >= count || args.isFlag(value) ||
                !valueProblem(args, value, flag.valueTypes[k]).empty() ||
                namesSceneItem(value, flag.valueTypes[k]))
                return MS::kSuccess;
        }
        valueCount = static_cast<unsigned int>(needed);
        return MS::kSuccess;
    }

    // Probes only with selection-list objects, a text kind and a string argument; the text names a
    // scene item when adding it to a throwaway selection list succeeds.
    bool namesSceneItem(unsigned int position, MSyntax::MArgType type) const {
        if (syntax.objectFormat != MSyntax::kSelectionList || !isTextType(type) ||
            args.type(position) != MArgList::Type::kString)
            return false;
        MSelectionList probe;
        return static_cast<bool>(probe.add(args.asString(position)));
    }

    MStatus readCommandArguments() {
        // Command arguments are the first leftovers in order, one per declared kind, and any
        // surplus stays for objects; e.g. two kinds and three leftovers leave one object text.
        const std::size_t needed = syntax.commandArgTypes.size();
        if (leftovers.size() < needed)
            return parseError("The command needs " + argumentCount(needed) + ", " +
                              std::to_string(leftovers.size()) + " given");
        for (std::size_t k = 0; k < needed; ++k) {
            const std::string problem = valueProblem(args, leftovers[k], syntax.commandArgTypes[k]);
            if (!problem.empty())
                return parseError("Invalid argument type for command argument " +
                                  std::to_string(k + 1) + ": " + problem);
            parsed.commandArgPositions.push_back(leftovers[k]);
        }
        leftovers.erase(leftovers.begin(), leftovers.begin() + static_cast<std::ptrdiff_t>(needed));
        return MS::kSuccess;
    }

    void appendObjectTexts(unsigned int position) {
        const MArgList::Type type = args.type(position);
        if (type == MArgList::Type::kIntArray || type == MArgList::Type::kDoubleArray ||
            type == MArgList::Type::kStringArray) {
            // A local index is passed because asStringArray takes its index by reference; each
            // array element becomes its own object text.
            unsigned int index = position;
            const MStringArray texts = args.asStringArray(index);
            for (const MString& text : texts)
                parsed.objectTexts.append(text);
            return;
        }
        parsed.objectTexts.append(args.asString(position));
    }

    // The maximum is checked on the texts as given and the minimum only after selectObjects, where
    // the active selection may stand in for missing texts.
    MStatus readObjects() {
        const bool takesObjects = syntax.objectFormat == MSyntax::kStringObjects ||
                                  syntax.objectFormat == MSyntax::kSelectionList;
        // Without an object format, any leftover is an error, and the message names it by its
        // text.
        if (!takesObjects && !leftovers.empty())
            return parseError("Unexpected argument " +
                              host_script::quotedForMessage(args.asString(leftovers[0]).str()) +
                              ": the command takes no objects");
        for (const unsigned int position : leftovers)
            appendObjectTexts(position);
        if (parsed.objectTexts.length() > syntax.maxObjects)
            return parseError("Too many objects: the command takes at most " +
                              std::to_string(syntax.maxObjects));
        if (syntax.objectFormat == MSyntax::kSelectionList) {
            MStatus status = selectObjects();
            if (!status)
                return status;
        }
        if (parsed.objectTexts.length() < syntax.minObjects)
            return parseError("The command needs at least " + std::to_string(syntax.minObjects) +
                              (syntax.minObjects == 1 ? " object" : " objects"));
        return MS::kSuccess;
    }

    MStatus selectObjects() {
        // Each text must match something; on a miss, objects may already hold earlier matches, but
        // parseArguments then empties the result.
        for (const MString& text : parsed.objectTexts) {
            if (!parsed.objects.add(text))
                return parseError("No object matches name: " + text.str());
        }
        // With no texts and selectionAsDefault set, the active selection fills objects and its
        // strings fill objectTexts, so the minimum check counts them.
        if (parsed.objectTexts.length() == 0 && syntax.selectionAsDefault) {
            MGlobal::getActiveSelectionList(parsed.objects);
            parsed.objects.getSelectionStrings(parsed.objectTexts);
        }
        return MS::kSuccess;
    }
};

} // namespace

MStatus parseArguments(const SyntaxData& syntax, const MArgList& args, ParsedArguments& parsed) {
    // parsed is reset and given its own copies of syntax and args, and the parse binds to those
    // copies, so the positions in uses refer to the list kept in parsed.
    parsed = ParsedArguments();
    parsed.syntax = syntax;
    parsed.args = args;
    MStatus status = ArgumentParse(parsed.syntax, parsed.args, parsed).run();
    if (!status) {
        // The emptied result keeps the syntax and a uses sized to its flags, so usesOf can still
        // index it; query and edit are false again.
        ParsedArguments empty;
        empty.syntax = syntax;
        empty.uses.assign(syntax.flags.size(), {});
        parsed = std::move(empty);
    }
    return status;
}

} // namespace host_detail
