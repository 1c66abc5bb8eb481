/*
 * Parses a command's argument list once into two lists of positions, flag uses and object
 * arguments, and answers later questions by reading the stored MArgList at those positions. parse
 * must run first, and the MArgList it gets must outlive every later getter call, since only its
 * address is kept. The typed getters go through findUse and valueIndex, which turn a short name, a
 * use number and a value number into a list position, then convert the argument found there.
 */
#include "BuiltinArgs.h"

namespace host_builtins {

namespace {

// A flag in the list matches a definition by either name; longName may be null, and then only the
// short name counts.
bool matches(const std::string& text, const FlagDefinition& definition) {
    return text == definition.shortName ||
           (definition.longName != nullptr && text == definition.longName);
}

} // namespace

MStatus invalid(const std::string& text) {
    return MStatus(MS::kInvalidParameter, MString(text.c_str()));
}

MStatus BuiltinArgs::parse(const MArgList& args, std::initializer_list<FlagDefinition> flags) {
    arguments = &args;
    // Clearing both lists lets one object parse again without keeping uses from an earlier call.
    uses.clear();
    objects.clear();
    // Query and edit are found anywhere in the list before the loop, so a flag written before -q
    // is already read with zero values.
    query = args.flagIndex("q", "query") != MArgList::kInvalidArgIndex;
    edit = args.flagIndex("e", "edit") != MArgList::kInvalidArgIndex;
    const unsigned int count = args.length();
    for (unsigned int i = 0; i < count; ++i) {
        if (!args.isFlag(i)) {
            objects.push_back(i);
            continue;
        }
        const std::string text = args.flag(i).asChar();
        // The leading dash is dropped, so '-f' and '-force' become 'f' and 'force' for matching.
        const std::string name = text.substr(1);
        if (name == "q" || name == "query" || name == "e" || name == "edit")
            continue;
        const FlagDefinition* definition = nullptr;
        for (const FlagDefinition& candidate : flags) {
            // There is no break, so if two definitions share a name, the last one in the list
            // wins.
            if (matches(name, candidate))
                definition = &candidate;
        }
        if (definition == nullptr)
            return invalid("Invalid flag '" + text + "'");
        // In query mode flags take no values, so words after a flag are kept as object arguments
        // instead.
        const unsigned int values = query ? 0 : definition->valueCount;
        // For example, with count 5 and a flag at i 3 needing 2 values, only 5-3-1 = 1 word
        // remains, so the flag fails.
        if (count - i - 1 < values)
            return invalid("Flag '" + text + "' needs " + std::to_string(values) + " value(s)");
        for (unsigned int v = 1; v <= values; ++v) {
            if (args.isFlag(i + v))
                return invalid("Flag '" + text + "' needs " + std::to_string(values) + " value(s)");
        }
        // first is the position of the first value, or the position just after the flag when it
        // takes none; the loop then steps over the values.
        uses.push_back(Use{definition->shortName, i + 1});
        i += values;
    }
    return MS::kSuccess;
}

const BuiltinArgs::Use* BuiltinArgs::findUse(const char* shortName, unsigned int use) const {
    for (const Use& candidate : uses) {
        // use counts down only on matching entries, so use 1 returns the second time the flag was
        // given.
        if (candidate.flag == shortName && use-- == 0)
            return &candidate;
    }
    return nullptr;
}

bool BuiltinArgs::isSet(const char* shortName) const {
    return findUse(shortName, 0) != nullptr;
}

unsigned int BuiltinArgs::useCount(const char* shortName) const {
    unsigned int count = 0;
    for (const Use& candidate : uses)
        count += candidate.flag == shortName ? 1 : 0;
    return count;
}

MStatus BuiltinArgs::valueIndex(const char* shortName, unsigned int value, unsigned int use,
                                unsigned int& index) const {
    const Use* found = findUse(shortName, use);
    // Query mode refuses every value read, since parse assigned no values then.
    if (found == nullptr || query)
        return invalid(std::string("Flag '-") + shortName + "' has no value");
    // For example, a flag at position 2 has first 3, so its value 1 sits at position 4.
    index = found->first + value;
    return MS::kSuccess;
}

MStatus BuiltinArgs::flagString(const char* shortName, MString& out, unsigned int value,
                                unsigned int use) const {
    unsigned int index = 0;
    MStatus status = valueIndex(shortName, value, use, index);
    if (status)
        out = arguments->asString(index, &status);
    return status;
}

MStatus BuiltinArgs::flagDouble(const char* shortName, double& out, unsigned int value,
                                unsigned int use) const {
    unsigned int index = 0;
    MStatus status = valueIndex(shortName, value, use, index);
    if (status)
        out = arguments->asDouble(index, &status);
    // A failure in either the lookup or the conversion is reported with the same 'needs a number'
    // text.
    if (!status)
        return invalid(std::string("Flag '-") + shortName + "' needs a number");
    return status;
}

MStatus BuiltinArgs::flagInt(const char* shortName, int& out, unsigned int value,
                             unsigned int use) const {
    unsigned int index = 0;
    MStatus status = valueIndex(shortName, value, use, index);
    if (status)
        out = arguments->asInt(index, &status);
    if (!status)
        return invalid(std::string("Flag '-") + shortName + "' needs an integer");
    return status;
}

MStatus BuiltinArgs::flagBool(const char* shortName, bool& out, unsigned int value,
                              unsigned int use) const {
    unsigned int index = 0;
    MStatus status = valueIndex(shortName, value, use, index);
    if (status)
        out = arguments->asBool(index, &status);
    if (!status)
        return invalid(std::string("Flag '-") + shortName + "' needs on or off");
    return status;
}

MString BuiltinArgs::objectString(unsigned int i) const {
    return arguments->asString(objects[i]);
}

MStringArray BuiltinArgs::objectStrings() const {
    MStringArray names;
    for (unsigned int i = 0; i < objectCount(); ++i)
        names.append(objectString(i));
    return names;
}

MStatus selectionFromNames(const MStringArray& names, MSelectionList& list) {
    for (unsigned int i = 0; i < names.length(); ++i) {
        // Names are added in order; on the first failure the list keeps the names already added.
        if (!list.add(names[i]))
            return MStatus(MS::kNotFound, MString("No object matches name: ") + names[i]);
    }
    return MS::kSuccess;
}

} // namespace host_builtins
