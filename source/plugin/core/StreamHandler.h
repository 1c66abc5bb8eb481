#pragma once

// What the reader and the writer of stored layer data share: the version of the data they
// work on, which decides the fields present.

#include "core/DataVersion.h"

class StreamHandler {
public:
    explicit StreamHandler(DataVersion version) : version(version) {}

    DataVersion getVersion() const { return version; }

private:
    DataVersion version;
};
