#include "core/paintcontext/RayQueryDevice.h"

namespace RayQueryDevice {

namespace {

// The build may name a device configuration, e.g. "threads=1" for the thread sanitizer's
// builds: the library and its task scheduler are not instrumented, so their hand-over of the
// hierarchy between build threads would be reported as races.
#ifdef VRDL2_RAY_QUERY_DEVICE_CONFIG
constexpr const char* kConfig = VRDL2_RAY_QUERY_DEVICE_CONFIG;
#else
constexpr const char* kConfig = nullptr;
#endif

struct Holder {
    RTCDevice handle = rtcNewDevice(kConfig);
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // Scenes still alive keep the device alive through their own reference.
    ~Holder() {
        if (handle != nullptr)
            rtcReleaseDevice(handle);
    }
};

} // namespace

RTCDevice device() {
    static Holder holder;
    return holder.handle;
}

} // namespace RayQueryDevice
