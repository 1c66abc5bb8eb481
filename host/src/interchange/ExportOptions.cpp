/*
 * Parses the export options text into out. Pieces between semicolons are trimmed and empty ones
 * skipped, and every other piece must be name=value with a known name, whose value its own parser
 * checks. The first problem stops parsing and is returned. Options set by earlier pairs stay in
 * out, and a name given twice keeps its last value.
 */
#include "ExportOptions.h"

#include <cerrno>
#include <cstdlib>

namespace host_interchange {

namespace {

// 1 << 16 = 65536, the most influences the option accepts.
constexpr unsigned long kMaxInfluenceLimit = 1u << 16;

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(" \t\n");
    return text.substr(first, last - first + 1);
}

// Signs are turned away before strtol, which would accept them. errno catches values beyond long,
// and *end catches trailing text. For example "4" sets 4, while "0", "4x", "+4" and "65537" each
// give the message.
std::string parseMaxInfluences(const std::string& value, ExportOptions& out) {
    char* end = nullptr;
    errno = 0;
    const long number = value.empty() || value[0] == '-' || value[0] == '+'
                            ? -1
                            : std::strtol(value.c_str(), &end, 10);
    if (number < 1 || errno != 0 || end == nullptr || *end != '\0' ||
        static_cast<unsigned long>(number) > kMaxInfluenceLimit)
        return "maxInfluences must be a whole number from 1 to " +
               std::to_string(kMaxInfluenceLimit) + " (got \"" + value + "\")";
    out.maxInfluences = static_cast<unsigned int>(number);
    return std::string();
}

std::string parseWeights(const std::string& value, ExportOptions& out) {
    if (value == "float")
        out.weights = WeightEncoding::kFloat;
    else if (value == "unorm16")
        out.weights = WeightEncoding::kUnorm16;
    else if (value == "unorm8")
        out.weights = WeightEncoding::kUnorm8;
    else
        return "weights must be float, unorm16 or unorm8 (got \"" + value + "\")";
    return std::string();
}

} // namespace

// start runs up to size inclusive, so the piece after the last ';' is read even when empty. For
// "weights=unorm8;" the pair is read, then an empty piece at start 15 is skipped, and start 16
// ends the loop.
std::string parseExportOptions(const std::string& text, ExportOptions& out) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = trimmed(text.substr(start, end - start));
        start = end + 1;
        if (pair.empty())
            continue;
        // The first '=' splits the pair, so a value may hold '=' and is then refused by its own
        // check.
        const std::size_t equals = pair.find('=');
        if (equals == std::string::npos)
            return "export option \"" + pair + "\" is not name=value";
        const std::string name = trimmed(pair.substr(0, equals));
        const std::string value = trimmed(pair.substr(equals + 1));
        std::string problem;
        if (name == "maxInfluences")
            problem = parseMaxInfluences(value, out);
        else if (name == "weights")
            problem = parseWeights(value, out);
        else
            problem = "unknown export option \"" + name + "\" (maxInfluences, weights)";
        if (!problem.empty())
            return problem;
    }
    return std::string();
}

} // namespace host_interchange
