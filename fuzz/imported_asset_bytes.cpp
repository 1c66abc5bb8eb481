// The byte form in which a reader's child process hands its asset back: arbitrary bytes must
// be refused or read without crashing and without allocating for counts they cannot hold, and
// what reads back must write back to the same bytes.

#include "../host/src/interchange/ImportedAssetBytes.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace host_interchange;

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ImportedAsset asset;
    if (!readAssetBytes(bytes, asset))
        return 0;
    checkImportedAsset(asset); // any answer, but no crash
    std::string again;
    appendAssetBytes(asset, again);
    check(again == bytes);
    return 0;
}
