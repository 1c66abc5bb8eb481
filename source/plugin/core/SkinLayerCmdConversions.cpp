#include "core/SkinLayerCmdConversions.h"

#include "core/SkinLayer.h"
#include "core/SkinLayerCmdFlags.h"
#include "core/statusChecks.h"
#include "core/transfer/InfluencesMapping.h"
#include "core/transfer/InfluencesMappingText.h"
#include "core/transfer/VertexMappingMode.h"

#include <maya/MArgDatabase.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace SkinLayerCmd {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(const char* first, const char* last) {
    while (first < last && isBlank(*first))
        ++first;
    while (last > first && isBlank(last[-1]))
        --last;
    // from_chars reads no sign but '-'; a '+' is a common way of writing a positive value.
    if (last - first > 1 && *first == '+' && first[1] != '-')
        ++first;
    return std::string_view(first, static_cast<std::size_t>(last - first));
}

// Calls f(item) for each non-empty, trimmed item of a comma-separated text.
template <typename F>
void forEachItem(std::string_view text, F&& f) {
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end) {
        const void* found = std::memchr(cursor, ',', static_cast<std::size_t>(end - cursor));
        const char* itemEnd = found == nullptr ? end : static_cast<const char*>(found);
        const std::string_view item = trimmed(cursor, itemEnd);
        if (!item.empty())
            f(item);
        cursor = itemEnd + 1;
    }
}

// Counted in blocks small enough for a byte-wide tally, which the compiler turns into
// vector compares; a plain count over a whole mesh's weight text is several times slower.
std::size_t maxItemCount(std::string_view text) {
    constexpr std::size_t BLOCK = 255;
    std::size_t commas = 0;
    for (std::size_t begin = 0; begin < text.size(); begin += BLOCK) {
        const std::size_t end = std::min(text.size(), begin + BLOCK);
        unsigned char inBlock = 0;
        for (std::size_t i = begin; i < end; ++i)
            inBlock += text[i] == ',' ? 1 : 0;
        commas += inBlock;
    }
    return commas + 1;
}

bool readDouble(std::string_view item, double& value) {
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    return error == std::errc() && end == item.data() + item.size();
}

bool readInt(std::string_view item, int& value) {
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value, 10);
    return error == std::errc() && end == item.data() + item.size();
}

std::string_view view(const MString& text) {
    return std::string_view(text.asChar(), text.length());
}

} // namespace

bool mStringToDoubleArray(std::string_view text, MDoubleArray& values) {
    values.setLength(text.empty() ? 0u : static_cast<unsigned int>(maxItemCount(text)));
    double* out = values.begin();
    unsigned int count = 0;
    bool allNumbers = true;
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end) {
        // Scripts and tools write plain "0.25,1,0": a number that ends right at a comma or
        // at the end is the whole item, with nothing to trim and no separate search for the
        // comma. Anything else (blanks, '+', empty or bad items) takes the general reading.
        double value;
        const auto [numberEnd, error] = std::from_chars(cursor, end, value);
        if (error == std::errc() && (numberEnd == end || *numberEnd == ',')) {
            out[count++] = value;
            cursor = numberEnd + 1;
            continue;
        }
        const void* found = std::memchr(cursor, ',', static_cast<std::size_t>(end - cursor));
        const char* itemEnd = found == nullptr ? end : static_cast<const char*>(found);
        const std::string_view item = trimmed(cursor, itemEnd);
        if (!item.empty()) {
            if (!readDouble(item, value)) {
                value = std::numeric_limits<double>::quiet_NaN();
                allNumbers = false;
            }
            out[count++] = value;
        }
        cursor = itemEnd + 1;
    }
    values.setLength(count);
    return allNumbers;
}

bool mStringToDoubleArray(const MString& text, MDoubleArray& values) {
    return mStringToDoubleArray(view(text), values);
}

bool mStringToIntArray(const MString& text, MIntArray& values) {
    values.clear();
    bool allIntegers = true;
    forEachItem(view(text), [&](std::string_view item) {
        int value = 0;
        if (!readInt(item, value)) {
            value = 0;
            allIntegers = false;
        }
        values.append(value);
    });
    return allIntegers;
}

std::int32_t strToPaintTarget(std::string_view text) {
    const std::string_view item = trimmed(text.data(), text.data() + text.size());
    if (item == PaintTargetNames::MASK)
        return PAINT_TARGET_MASK;
    if (item == PaintTargetNames::DQ)
        return PAINT_TARGET_DQ;
    int value = 0;
    // Negative numbers other than the named targets' own values mean nothing.
    if (!readInt(item, value) || value < PAINT_TARGET_DQ)
        return PAINT_TARGET_UNDEFINED;
    return value;
}

std::int32_t strToPaintTarget(const MString& text) {
    return strToPaintTarget(view(text));
}

int getVertexTransferAssociationType(const MArgDatabase& arguments) {
    MString text;
    if (!arguments.isFlagSet(FlagNames::VERTEX_TRANSFER_MODE) ||
        !arguments.getFlagArgument(FlagNames::VERTEX_TRANSFER_MODE, 0, text))
        return Transfer::closestPoint;
    return Transfer::fromStr(std::string(text.asChar(), text.length()));
}

void parseInfluencesMapping(const MArgDatabase& arguments, Transfer::InfluencesMapping& mapping) {
    if (!arguments.isFlagSet(FlagNames::INFLUENCES_MAPPING)) {
        mapping.clear();
        return;
    }
    MString text;
    CHECK_STATUS("influences mapping",
                 arguments.getFlagArgument(FlagNames::INFLUENCES_MAPPING, 0, text));
    if (!Transfer::influencesMappingFromText(text, mapping))
        throwStatusException("invalid influences mapping", MS::kInvalidParameter);
}

} // namespace SkinLayerCmd
