#pragma once

// The ray-tracing library's device that every mesh ray query builds its hierarchy on: one per
// process, made on first use. Its build threads are the library's own.

#include <embree3/rtcore.h>

namespace RayQueryDevice {

// The device, or null when the library cannot run here (the queries then scan linearly).
RTCDevice device();

} // namespace RayQueryDevice
