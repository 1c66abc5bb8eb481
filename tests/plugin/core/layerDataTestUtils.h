#pragma once

// Stored layer data for tests: payload bytes written by hand or by a manager, wrapped into the
// binary form a scene holds (version, then the payload, compressed for version 14), and loaded
// through a data object the way the layer data node loads it.

#include "core/BinaryStreamWriter.h"
#include "core/SkinLayerData.h"
#include "core/SkinLayerManager.h"

#include <snappy.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

namespace layers_test {

using Bytes = std::string;

// "02 00 4C ..." -> bytes; spaces and line breaks are ignored.
inline Bytes fromHex(const std::string& hex) {
    Bytes bytes;
    std::string digits;
    for (const char c : hex) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

inline Bytes payloadOf(SkinLayerManager& manager) {
    BinaryStreamWriter writer;
    SkinLayerData::saveManager(manager, writer);
    return Bytes(writer.data(), writer.size());
}

// The binary scene form of a payload: the version, then the payload (one Snappy block from
// version 14 on).
inline Bytes recordOf(std::int32_t version, const Bytes& payload) {
    Bytes record(reinterpret_cast<const char*>(&version), sizeof(version));
    if (version >= 14) {
        Bytes compressed;
        snappy::Compress(payload.data(), payload.size(), &compressed);
        return record + compressed;
    }
    return record + payload;
}

inline MStatus readRecord(SkinLayerData& data, const Bytes& record) {
    std::istringstream in(record);
    return data.readBinary(in, static_cast<unsigned int>(record.size()));
}

inline Bytes writeRecord(SkinLayerData& data) {
    std::ostringstream out;
    EXPECT_EQ(data.writeBinary(out), MS::kSuccess);
    return out.str();
}

// What the host shows while the action runs.
inline std::string capturedDisplay(const std::function<void()>& action) {
    ::testing::internal::CaptureStdout();
    action();
    return ::testing::internal::GetCapturedStdout();
}

} // namespace layers_test
