// Text scenes hand stored layer data back as tokens: a version, a byte count and a brace list
// of base64 strings. Arbitrary text split into such tokens must be refused cleanly or loaded.
// Input: "VERSION COUNT" and then the strings, each between double quotes.

#include "core/SkinLayerData.h"
#include "core/SkinLayerManager.h"
#include "core/StatusException.h"

#include <maya/MArgList.h>
#include <maya/MStringArray.h>
#include <maya/MThreadPool.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

MArgList tokensOf(const std::string& text) {
    std::istringstream in(text);
    long long version = 0;
    long long count = 0;
    in >> version >> count;
    MArgList args;
    args.addArg(static_cast<int>(version)).addArg(static_cast<int>(count));
    MStringArray chunks;
    const std::size_t start = text.find('"');
    for (std::size_t open = start; open != std::string::npos;) {
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            break;
        chunks.append(MString(text.substr(open + 1, close - open - 1).c_str()));
        open = text.find('"', close + 1);
    }
    if (start != std::string::npos)
        args.addArg(chunks);
    return args;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::freopen("/dev/null", "w", stdout);
    MThreadPool::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const MArgList args = tokensOf(text);

    SkinLayerData value;
    unsigned int index = 0;
    if (value.readASCII(args, index)) {
        SkinLayerManager manager;
        value.setValue(&manager);
        std::ostringstream out;
        if (!value.writeASCII(out))
            __builtin_trap();
    }

    // The decoder alone, on the same strings with the count as given.
    std::vector<char> bytes;
    unsigned int listIndex = 1;
    try {
        SkinLayerData::decodeChunks(args, listIndex, bytes);
    } catch (const StatusException&) {
    }
    return 0;
}
