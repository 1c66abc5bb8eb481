#pragma once

// A file written under a temporary name beside its target and renamed over the target only
// once everything is written: a failed or abandoned write leaves no partial file and never
// truncates the file that was there before.

#include <string>

namespace ImportExport {

class ReplacingFile {
public:
    explicit ReplacingFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates the temporary file; answers 0 or the errno of the failure.
    int open();
    // -1 before open succeeded.
    int descriptor() const { return fd; }
    // Closes the temporary file and renames it over the target; answers 0 or the errno.
    int commit();

    const std::string& temporaryPath() const { return temporary; }

private:
    void discard();

    std::string target;
    std::string temporary;
    int fd = -1;
};

} // namespace ImportExport
