#include "core/paintcontext/RayQueryDevice.h"

#include <dlfcn.h>

namespace RayQueryDevice {

namespace {

// The thread sanitizer's builds: the library and its task scheduler are not instrumented, so
// what they hand between their threads (our box callbacks' arrays, the scheduler's own memory
// when the device shuts its threads down) would be reported as races. There the hierarchy is
// built on the calling thread ("threads=1") and the device lives as long as the process.
#if defined(VRDL2_RAY_QUERY_SERIAL) && VRDL2_RAY_QUERY_SERIAL
constexpr const char* kConfig = "threads=1";
constexpr bool kReleaseDevice = false;
#else
constexpr const char* kConfig = nullptr;
constexpr bool kReleaseDevice = true;
#endif

struct Holder {
    RTCDevice handle = rtcNewDevice(kConfig);
    Holder() {
        // A device kept to the end must keep its library: unloading the plug-in would unload
        // it under the device's threads.
        if (!kReleaseDevice)
            dlopen("libembree3.so.3", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // Scenes still alive keep the device alive through their own reference.
    ~Holder() {
        if (handle != nullptr && kReleaseDevice)
            rtcReleaseDevice(handle);
    }
};

} // namespace

RTCDevice device() {
    static Holder holder;
    return holder.handle;
}

} // namespace RayQueryDevice
