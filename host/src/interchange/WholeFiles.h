#pragma once

// Files that appear whole or not at all: each is written to a temporary file beside its
// target, and only when every one is complete are they renamed into place, in order (the
// last one is the file that names the others). On failure the temporaries are removed and
// nothing at the targets has changed, except when a rename itself fails part way.

#include <string>
#include <vector>

namespace host_interchange {

struct FilePart {
    const void* data;
    std::size_t size;
};

struct WholeFile {
    std::string path;
    std::vector<FilePart> parts; // written one after the other
};

// False with error set (naming the file) when any file cannot be written.
bool writeWholeFiles(const std::vector<WholeFile>& files, std::string& error);

} // namespace host_interchange
