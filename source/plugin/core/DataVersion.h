#pragma once

// Versions of the stored layer data. Every saved record starts with one; the reader picks
// the fields it expects from it.

#include <cstdint>

enum DataVersion : std::int32_t {
    // Oldest layout still read: layers without effects, no mirror configuration.
    DATA_VERSION_10 = 10,
    // Each layer gains its three mirror effect flags.
    DATA_VERSION_11 = 11,
    // The mirror configuration follows the settings.
    DATA_VERSION_12 = 12,
    DATA_VERSION_13 = 13,
    // The payload is one Snappy block.
    DATA_VERSION_14 = 14,

    DATA_VERSION_OLDEST_READABLE = DATA_VERSION_10,
    DATA_VERSION_CURRENT = DATA_VERSION_14,
};

namespace DataVersions {
inline bool hasEffects(std::int32_t version) {
    return version >= DATA_VERSION_11;
}
inline bool hasMirrorConfiguration(std::int32_t version) {
    return version >= DATA_VERSION_12;
}
inline bool isCompressed(std::int32_t version) {
    return version >= DATA_VERSION_14;
}
inline bool isReadable(std::int32_t version) {
    return version >= DATA_VERSION_OLDEST_READABLE && version <= DATA_VERSION_CURRENT;
}
} // namespace DataVersions
