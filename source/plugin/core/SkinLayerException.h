#pragma once

// Raised by the layer model when a request cannot be carried out on the data it was given
// (a wrong influence, a vertex count that does not match the mesh). The command layer
// catches it and shows the message to the user.

#include <stdexcept>
#include <string>

class SkinLayerException : public std::runtime_error {
public:
    explicit SkinLayerException(const std::string& message) : std::runtime_error(message) {}
    explicit SkinLayerException(const char* message) : std::runtime_error(message) {}
};
