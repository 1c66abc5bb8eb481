#pragma once

// Writes a frame as an 8-bit RGB PNG (colour type 2, no interlace) with libpng. PNG row 0 is
// the top row of the view. The file is written beside the target under a temporary name and
// renamed over it at the end, so a failed write leaves neither a partial file nor a changed
// target.

#include "FrameImage.h"

#include <string>

namespace host_render {

// False with a message in `error` when the file could not be written.
bool writePng(const FrameImage& image, const std::string& path, std::string& error);

} // namespace host_render
