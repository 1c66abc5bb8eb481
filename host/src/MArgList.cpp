/*
 * Holds a command's arguments as typed items and converts each one on request. The single-value
 * readers accept any single-value type that reads as the wanted one. The array readers convert
 * element by element. Failures land in an optional MStatus whose message quotes the argument. The
 * items live in a vector shared between copies of the list until one of them appends. Every reader
 * checks the index through find first. asVector and the array readers move the caller's index past
 * what they consumed, and only on success.
 */
#include <maya/MArgList.h>

#include "NumberText.h"
#include "script/BoolWord.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Argument texts quoted in messages are cut short: a message names the argument, it does not
// reproduce a whole pasted document.
constexpr std::size_t QUOTED_TEXT_LIMIT = 40;

// Texts longer than QUOTED_TEXT_LIMIT keep their first 40 bytes and end in "..." inside the
// quotes. The cut is by byte, so it can split a multibyte character.
std::string quoted(const MString& text) {
    const std::string& bytes = text.str();
    if (bytes.size() <= QUOTED_TEXT_LIMIT)
        return "'" + bytes + "'";
    return "'" + bytes.substr(0, QUOTED_TEXT_LIMIT) + "...'";
}

// The negated range test also rejects NaN, because every comparison with NaN is false. A
// fractional value such as 2.5 differs from its truncation and is rejected, while 3.0 gives 3.
std::optional<int> intFromDouble(double value) {
    if (!(value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX)))
        return std::nullopt;
    if (std::trunc(value) != value)
        return std::nullopt;
    return static_cast<int>(value);
}

// Whole-integer text is tried first. Otherwise a number text counts only if it holds a whole value
// within int range, so "7.5" gives nothing.
std::optional<int> intFromText(const MString& text) {
    if (std::optional<int> whole = host_detail::parseWholeInt(text.str()))
        return whole;
    if (std::optional<double> number = host_detail::parseWholeDouble(text.str()))
        return intFromDouble(*number);
    return std::nullopt;
}

// Boolean words are tried first. Otherwise any number text counts and is true when nonzero, so "2"
// is true and "0" is false.
std::optional<bool> boolFromText(const MString& text) {
    if (std::optional<bool> word = host_script::boolWordValue(text.str()))
        return word;
    if (std::optional<double> number = host_detail::parseWholeDouble(text.str()))
        return *number != 0.0;
    return std::nullopt;
}

// Only one leading dash is removed.
std::string_view withoutDash(const char* name) {
    std::string_view text(name);
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return text;
}

// A flag is a dash, then a letter, then only letters, digits or underscores. So "-5", "-x-y" and
// "-" alone are not flags.
bool looksLikeFlag(const MString& text) {
    const std::string& bytes = text.str();
    if (bytes.size() < 2 || bytes[0] != '-')
        return false;
    const unsigned char first = static_cast<unsigned char>(bytes[1]);
    if (!std::isalpha(first))
        return false;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (!std::isalnum(c) && c != '_')
            return false;
    }
    return true;
}

// Writes the status only when the caller passed one, so every reader accepts a null status
// pointer.
template <typename T>
void setStatus(MStatus* status, T&& value) {
    if (status != nullptr)
        *status = std::forward<T>(value);
}

// what is appended directly after the index number, so it must begin with its own space.
MStatus invalid(unsigned int index, const std::string& what) {
    return MStatus(MS::kInvalidParameter, MString("argument " + std::to_string(index) + what));
}

} // namespace

// A list that never had an argument has no vector, so a static empty vector is returned for it.
const std::vector<MArgList::Arg>& MArgList::items() const {
    static const std::vector<Arg> none;
    return args != nullptr ? *args : none;
}

// Copies of an MArgList share one vector. When another list still holds it, the vector is copied
// before the push, so an append never shows up in the other copies.
void MArgList::append(Arg&& arg) {
    if (args == nullptr)
        args = std::make_shared<std::vector<Arg>>();
    else if (args.use_count() > 1)
        args = std::make_shared<std::vector<Arg>>(*args);
    args->push_back(std::move(arg));
}

// The message gives the count. For example, index 3 on a list of two says "argument 3 is missing:
// the command has 2 arguments".
const MArgList::Arg* MArgList::find(unsigned int index, MStatus* status) const {
    if (index >= items().size()) {
        setStatus(status, MStatus(MS::kInvalidParameter,
                                  MString("argument " + std::to_string(index) +
                                          " is missing: the command has " +
                                          std::to_string(items().size()) + " arguments")));
        return nullptr;
    }
    setStatus(status, MStatus(MS::kSuccess));
    return &items()[index];
}

// Ints and doubles are true when nonzero, and strings go through boolFromText. Flags and arrays
// have no boolean value and fail. The text quoted in the failure comes from asString.
bool MArgList::asBool(unsigned int index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return false;
    std::optional<bool> value;
    switch (arg->type) {
    case Type::kBool:
        value = arg->boolean;
        break;
    case Type::kInt:
        value = arg->integer != 0;
        break;
    case Type::kDouble:
        value = arg->number != 0.0;
        break;
    case Type::kString:
        value = boolFromText(arg->text);
        break;
    default:
        break;
    }
    if (!value) {
        setStatus(status, invalid(index, " is not a boolean: " + quoted(asString(index))));
        return false;
    }
    return *value;
}

// Booleans give 1 or 0. A double must be whole and within int range, so 2.0 gives 2 while 2.5 or
// 3e10 fail.
int MArgList::asInt(unsigned int index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return 0;
    std::optional<int> value;
    switch (arg->type) {
    case Type::kBool:
        value = arg->boolean ? 1 : 0;
        break;
    case Type::kInt:
        value = arg->integer;
        break;
    case Type::kDouble:
        value = intFromDouble(arg->number);
        break;
    case Type::kString:
        value = intFromText(arg->text);
        break;
    default:
        break;
    }
    if (!value) {
        setStatus(status, invalid(index, " is not an integer: " + quoted(asString(index))));
        return 0;
    }
    return *value;
}

// Every single-value type widens to double. Strings must parse whole through parseWholeDouble.
double MArgList::asDouble(unsigned int index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return 0.0;
    std::optional<double> value;
    switch (arg->type) {
    case Type::kBool:
        value = arg->boolean ? 1.0 : 0.0;
        break;
    case Type::kInt:
        value = static_cast<double>(arg->integer);
        break;
    case Type::kDouble:
        value = arg->number;
        break;
    case Type::kString:
        value = host_detail::parseWholeDouble(arg->text.str());
        break;
    default:
        break;
    }
    if (!value) {
        setStatus(status, invalid(index, " is not a number: " + quoted(asString(index))));
        return 0.0;
    }
    return *value;
}

// Booleans become "1" or "0" and numbers become their text. Flags return their text, leading dash
// included. Any array type fails because it has no single text.
MString MArgList::asString(unsigned int index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return MString();
    switch (arg->type) {
    case Type::kBool:
        return MString(arg->boolean ? "1" : "0");
    case Type::kInt:
        return MString(std::to_string(arg->integer));
    case Type::kDouble:
        return MString().set(arg->number);
    case Type::kString:
    case Type::kFlag:
        return arg->text;
    default:
        setStatus(status, invalid(index, " is a list, not a single value"));
        return MString();
    }
}

// Reads up to three consecutive single arguments into a vector, converting each through asDouble.
// Unread components stay 0, so two elements read from "1 2" give (1, 2, 0) and move index on by 2.
MVector MArgList::asVector(unsigned int& index, unsigned int numElements, MStatus* status) const {
    if (numElements > 3) {
        setStatus(status, MStatus(MS::kInvalidParameter, "a vector has at most 3 elements, " +
                                                             std::to_string(numElements) +
                                                             " were asked for"));
        return MVector();
    }
    // The check subtracts instead of adding, so index plus numElements cannot wrap around. With 5
    // arguments, index 4 and 2 elements fail because 2 > 5 - 4.
    if (index > length() || numElements > length() - index) {
        setStatus(status, invalid(index, " does not start " + std::to_string(numElements) +
                                             " numbers: the command has " +
                                             std::to_string(length()) + " arguments"));
        return MVector();
    }
    double values[3] = {0.0, 0.0, 0.0};
    for (unsigned int i = 0; i < numElements; ++i) {
        MStatus elementStatus;
        values[i] = asDouble(index + i, &elementStatus);
        // The first element that fails ends the read, passes on its own status and leaves index
        // unchanged.
        if (!elementStatus) {
            setStatus(status, elementStatus);
            return MVector();
        }
    }
    setStatus(status, MStatus(MS::kSuccess));
    index += numElements;
    return MVector(values[0], values[1], values[2]);
}

// A whole array is one argument, so success moves index on by 1. Doubles must be whole and texts
// must read as integers. The first bad element fails the entire read, naming the array's index.
MIntArray MArgList::asIntArray(unsigned int& index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return MIntArray();
    MIntArray result;
    switch (arg->type) {
    case Type::kIntArray:
        result = arg->ints;
        break;
    case Type::kDoubleArray:
        for (const double value : arg->doubles) {
            const std::optional<int> element = intFromDouble(value);
            if (!element) {
                setStatus(status, invalid(index, " holds a number that is not an integer: " +
                                                     quoted(MString().set(value))));
                return MIntArray();
            }
            result.append(*element);
        }
        break;
    case Type::kStringArray:
        for (const MString& text : arg->strings) {
            const std::optional<int> element = intFromText(text);
            if (!element) {
                setStatus(status,
                          invalid(index, " holds a text that is not an integer: " + quoted(text)));
                return MIntArray();
            }
            result.append(*element);
        }
        break;
    default:
        setStatus(status, invalid(index, " is not a list: " + quoted(asString(index))));
        return MIntArray();
    }
    ++index;
    return result;
}

// Int elements widen to doubles, and text elements must each parse whole as a number. A
// single-value argument is not a list and fails.
MDoubleArray MArgList::asDoubleArray(unsigned int& index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return MDoubleArray();
    MDoubleArray result;
    switch (arg->type) {
    case Type::kIntArray:
        for (const int value : arg->ints)
            result.append(static_cast<double>(value));
        break;
    case Type::kDoubleArray:
        result = arg->doubles;
        break;
    case Type::kStringArray:
        for (const MString& text : arg->strings) {
            const std::optional<double> element = host_detail::parseWholeDouble(text.str());
            if (!element) {
                setStatus(status,
                          invalid(index, " holds a text that is not a number: " + quoted(text)));
                return MDoubleArray();
            }
            result.append(*element);
        }
        break;
    default:
        setStatus(status, invalid(index, " is not a list: " + quoted(asString(index))));
        return MDoubleArray();
    }
    ++index;
    return result;
}

// Numbers are written out as text, so the elements of any array type convert.
MStringArray MArgList::asStringArray(unsigned int& index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return MStringArray();
    MStringArray result;
    switch (arg->type) {
    case Type::kIntArray:
        for (const int value : arg->ints)
            result.append(MString(std::to_string(value)));
        break;
    case Type::kDoubleArray:
        for (const double value : arg->doubles)
            result.append(MString().set(value));
        break;
    case Type::kStringArray:
        result = arg->strings;
        break;
    default:
        setStatus(status, invalid(index, " is not a list: " + quoted(asString(index))));
        return MStringArray();
    }
    ++index;
    return result;
}

MStatus MArgList::get(unsigned int index, bool& value) const {
    MStatus status;
    value = asBool(index, &status);
    return status;
}

MStatus MArgList::get(unsigned int index, int& value) const {
    MStatus status;
    value = asInt(index, &status);
    return status;
}

MStatus MArgList::get(unsigned int index, double& value) const {
    MStatus status;
    value = asDouble(index, &status);
    return status;
}

MStatus MArgList::get(unsigned int index, MString& value) const {
    MStatus status;
    value = asString(index, &status);
    return status;
}

// Either name may be null and may carry its leading dash. An empty name matches nothing. The first
// flag item whose name equals either name wins. kInvalidArgIndex means no flag matched.
unsigned int MArgList::flagIndex(const char* shortFlag, const char* longFlag) const {
    const std::string_view shortName = shortFlag != nullptr ? withoutDash(shortFlag) : "";
    const std::string_view longName = longFlag != nullptr ? withoutDash(longFlag) : "";
    for (std::size_t i = 0; i < items().size(); ++i) {
        if (items()[i].type != Type::kFlag)
            continue;
        // Flag items always start with a dash, which addFlag supplies when missing, so substr(1)
        // drops exactly that dash.
        const std::string_view name = std::string_view(items()[i].text.str()).substr(1);
        if ((!shortName.empty() && name == shortName) || (!longName.empty() && name == longName))
            return static_cast<unsigned int>(i);
    }
    return kInvalidArgIndex;
}

// An index past the end reports kString instead of failing.
MArgList::Type MArgList::type(unsigned int index) const {
    return index < items().size() ? items()[index].type : Type::kString;
}

bool MArgList::isFlag(unsigned int index) const {
    return index < items().size() && items()[index].type == Type::kFlag;
}

MString MArgList::flag(unsigned int index, MStatus* status) const {
    const Arg* arg = find(index, status);
    if (arg == nullptr)
        return MString();
    if (arg->type != Type::kFlag) {
        setStatus(status, invalid(index, " is not a flag"));
        return MString();
    }
    return arg->text;
}

MArgList& MArgList::addArg(bool value) {
    Arg arg;
    arg.type = Type::kBool;
    arg.boolean = value;
    append(std::move(arg));
    return *this;
}

MArgList& MArgList::addArg(int value) {
    Arg arg;
    arg.type = Type::kInt;
    arg.integer = value;
    append(std::move(arg));
    return *this;
}

MArgList& MArgList::addArg(double value) {
    Arg arg;
    arg.type = Type::kDouble;
    arg.number = value;
    append(std::move(arg));
    return *this;
}

// Flag-shaped text such as "-radius" is stored as a flag, and anything else, "-5" included, is
// stored as a string. addString keeps flag-shaped text as a string.
MArgList& MArgList::addArg(const MString& value) {
    return looksLikeFlag(value) ? addFlag(value) : addString(value);
}

MArgList& MArgList::addArg(const MIntArray& value) {
    Arg arg;
    arg.type = Type::kIntArray;
    arg.ints = value;
    append(std::move(arg));
    return *this;
}

MArgList& MArgList::addArg(const MDoubleArray& value) {
    Arg arg;
    arg.type = Type::kDoubleArray;
    arg.doubles = value;
    append(std::move(arg));
    return *this;
}

MArgList& MArgList::addArg(const MStringArray& value) {
    Arg arg;
    arg.type = Type::kStringArray;
    arg.strings = value;
    append(std::move(arg));
    return *this;
}

MArgList& MArgList::addString(const MString& value) {
    Arg arg;
    arg.type = Type::kString;
    arg.text = value;
    append(std::move(arg));
    return *this;
}

MArgList& MArgList::addString(MString&& value) {
    Arg arg;
    arg.type = Type::kString;
    arg.text = std::move(value);
    append(std::move(arg));
    return *this;
}

MArgList& MArgList::addFlag(const MString& flagText) {
    Arg arg;
    arg.type = Type::kFlag;
    // A dash is added unless one is already there, so "r" and "-r" both store "-r", and an empty
    // text stores "-".
    arg.text = flagText.length() > 0 && flagText.asChar()[0] == '-' ? flagText : "-" + flagText;
    append(std::move(arg));
    return *this;
}
