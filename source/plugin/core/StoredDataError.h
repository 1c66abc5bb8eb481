#pragma once

// Stored layer data that cannot be read as it stands: truncated, damaged or made by a version
// this build does not read. Comes from outside (scene files, scripts), so it is refused with a
// message to the user, never trusted.

#include <stdexcept>
#include <string>

class StoredDataError : public std::runtime_error {
public:
    explicit StoredDataError(const std::string& message) : std::runtime_error(message) {}
};
