/*
 * Writes each file through mkstemp to a temporary beside its target, then renames the temporaries
 * over the targets in the order given. Because each temporary sits in its target's directory, the
 * rename happens within one filesystem. Any write failure removes every temporary before anything
 * is renamed.
 */
#include "WholeFiles.h"

#include "writeAll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host_interchange {

namespace {

// A new temporary file beside path, written whole; its name in temporary.
bool writeTemporary(const WholeFile& file, std::string& temporary, std::string& error) {
    // mkstemp rewrites the template in place, so the name goes into a mutable buffer.
    std::vector<char> name(file.path.begin(), file.path.end());
    const char suffix[] = ".partial-XXXXXX";
    // sizeof suffix includes the terminating NUL, which gives mkstemp a C string.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        error = "cannot create " + file.path + ": " + std::strerror(errno);
        return false;
    }
    temporary = name.data();
    bool written = true;
    for (const FilePart& part : file.parts)
        written = written && writeAll(descriptor, part.data, part.size);
    // errno is saved here because fchmod and close may overwrite it before the message is built.
    const int savedErrno = errno;
    // mkstemp makes the file readable by its owner only; an exported file is for sharing.
    ::fchmod(descriptor, 0644);
    if (::close(descriptor) != 0)
        written = false;
    if (!written) {
        error =
            "cannot write " + file.path + ": " + std::strerror(savedErrno != 0 ? savedErrno : EIO);
        // Removes the incomplete temporary so no partial file stays behind.
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

bool writeWholeFiles(const std::vector<WholeFile>& files, std::string& error) {
    std::vector<std::string> temporaries;
    for (const WholeFile& file : files) {
        std::string temporary;
        if (!writeTemporary(file, temporary, error)) {
            // Removes the temporaries of files that were already fully written. The targets
            // themselves have not been touched yet.
            for (const std::string& done : temporaries)
                std::remove(done.c_str());
            return false;
        }
        temporaries.push_back(temporary);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::rename(temporaries[i].c_str(), files[i].path.c_str()) != 0) {
            error = "cannot replace " + files[i].path + ": " + std::strerror(errno);
            // Only the temporaries from i onward still exist. Targets renamed before i stay
            // replaced.
            for (std::size_t j = i; j < files.size(); ++j)
                std::remove(temporaries[j].c_str());
            return false;
        }
    }
    return true;
}

} // namespace host_interchange
