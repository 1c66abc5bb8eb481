// Stored layer data comes from scene files: arbitrary bytes, as the payload of any readable
// version, must be refused cleanly or loaded, never crash, hang or allocate without bound.
// Input: one byte choosing the version (10 + byte % 5), then the stored segment.

#include "core/BinaryStreamWriter.h"
#include "core/SkinLayerData.h"
#include "core/SkinLayerManager.h"

#include <maya/MThreadPool.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

std::string saveRecord(SkinLayerData& data) {
    std::ostringstream out;
    check(data.writeBinary(out) == MS::kSuccess);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The host shows every refusal on standard output; the fuzzer's own report is on stderr.
    std::freopen("/dev/null", "w", stdout);
    MThreadPool::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::int32_t version = 10 + data[0] % 5;
    std::string record(reinterpret_cast<const char*>(&version), sizeof(version));
    record.append(reinterpret_cast<const char*>(data + 1), size - 1);

    SkinLayerData loaded;
    std::istringstream in(record);
    check(loaded.readBinary(in, static_cast<unsigned int>(record.size())) == MS::kSuccess);
    SkinLayerManager manager;
    loaded.setValue(&manager);

    SkinLayerData saving;
    saving.setValue(&manager);
    const std::string saved = saveRecord(saving);
    if (manager.getRetainedData().held) {
        // Refused: nothing applied, and the bytes go back out as they came in.
        check(manager.getLayers().size() == 1);
        check(saved == record || size == 1);
        return 0;
    }
    // Accepted (values out of range brought into range): what the manager saves loads again,
    // unchanged, and saves the same bytes again.
    SkinLayerData again;
    std::istringstream savedIn(saved);
    check(again.readBinary(savedIn, static_cast<unsigned int>(saved.size())) == MS::kSuccess);
    SkinLayerManager reloaded;
    again.setValue(&reloaded);
    check(!reloaded.getRetainedData().held);
    check(reloaded.getLayers().size() == manager.getLayers().size());
    SkinLayerData savingAgain;
    savingAgain.setValue(&reloaded);
    check(saveRecord(savingAgain) == saved);
    return 0;
}
