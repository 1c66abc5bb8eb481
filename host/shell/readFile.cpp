/*
 * Reads a whole file into a string, but only after stat confirms a regular file, so directories
 * and devices fail instead of being opened.
 */
#include "readFile.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace host_shell {

bool readFile(const std::string& path, std::string& text) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace host_shell
