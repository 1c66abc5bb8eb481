#include "core/tools/exactJsonParse.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace ImportExport {

namespace {

using rapidjson::SizeType;

// Passes every event on to the document, turning number texts into the numbers the reader
// would make of them: the same integer kinds, and exactly rounded doubles.
struct ExactNumbers {
    rapidjson::Document& document;
    bool numberTooBig = false;

    bool Null() { return document.Null(); }
    bool Bool(bool value) { return document.Bool(value); }
    bool Int(int value) { return document.Int(value); }
    bool Uint(unsigned value) { return document.Uint(value); }
    bool Int64(std::int64_t value) { return document.Int64(value); }
    bool Uint64(std::uint64_t value) { return document.Uint64(value); }
    bool Double(double value) { return document.Double(value); }
    bool String(const char* text, SizeType length, bool copy) {
        return document.String(text, length, copy);
    }
    bool StartObject() { return document.StartObject(); }
    bool Key(const char* text, SizeType length, bool copy) {
        return document.Key(text, length, copy);
    }
    bool EndObject(SizeType members) { return document.EndObject(members); }
    bool StartArray() { return document.StartArray(); }
    bool EndArray(SizeType elements) { return document.EndArray(elements); }

    bool RawNumber(const char* text, SizeType length, bool) {
        const char* end = text + length;
        if (std::memchr(text, '.', length) == nullptr &&
            std::memchr(text, 'e', length) == nullptr &&
            std::memchr(text, 'E', length) == nullptr && integer(text, end))
            return true;
        return real(text, end);
    }

    // The reader's kinds: Int or Int64 for negative values, Uint or Uint64 otherwise; false for
    // an integer beyond 64 bits, which is read as a double as the reader does.
    bool integer(const char* text, const char* end) {
        if (*text == '-') {
            std::int64_t value = 0;
            if (std::from_chars(text, end, value).ec != std::errc())
                return false;
            return value >= std::numeric_limits<int>::min() ? document.Int(static_cast<int>(value))
                                                            : document.Int64(value);
        }
        std::uint64_t value = 0;
        if (std::from_chars(text, end, value).ec != std::errc())
            return false;
        return value <= std::numeric_limits<unsigned>::max()
                   ? document.Uint(static_cast<unsigned>(value))
                   : document.Uint64(value);
    }

    bool real(const char* text, const char* end) {
        double value = 0.0;
        const std::from_chars_result result = std::from_chars(text, end, value);
        if (result.ec == std::errc::result_out_of_range) {
            // Below the smallest denormal a number reads as zero, as the reader reads it; beyond
            // the largest double it is refused, as the reader refuses it.
            value = std::strtod(std::string(text, end).c_str(), nullptr);
            if (std::isinf(value)) {
                numberTooBig = true;
                return false;
            }
        } else if (result.ec != std::errc() || result.ptr != end) {
            return false;
        }
        return document.Double(value);
    }
};

} // namespace

std::string parseJsonExactly(char* text, rapidjson::Document& document) {
    constexpr unsigned FLAGS = rapidjson::kParseInsituFlag | rapidjson::kParseIterativeFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::ParseResult result;
    bool numberTooBig = false;
    auto generate = [&](rapidjson::Document& handler) {
        rapidjson::InsituStringStream stream(text);
        rapidjson::Reader reader;
        ExactNumbers numbers{handler};
        result = reader.Parse<FLAGS>(stream, numbers);
        numberTooBig = numbers.numberTooBig;
        return !result.IsError();
    };
    document.Populate(generate);
    if (!result.IsError())
        return std::string();
    document.SetNull();
    const char* what = numberTooBig ? "a number is too big for a double"
                                    : rapidjson::GetParseError_En(result.Code());
    return std::string(what) + " at byte " + std::to_string(result.Offset());
}

} // namespace ImportExport
