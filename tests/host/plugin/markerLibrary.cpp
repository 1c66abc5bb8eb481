// A library that leaves a marker file as soon as it is loaded, before any entry point is
// called: the scene file tests check with it that opening a scene never loads a library the
// file names by path.

#include <cstdio>

namespace {

__attribute__((constructor)) void leaveMarker() {
    if (std::FILE* marker = std::fopen(VRDL2_MARKER_PATH, "w"))
        std::fclose(marker);
}

} // namespace
