/*
 * Reads a glTF 2 file, text or binary, into a tinygltf::Model. loadGltfFile maps the file, or
 * reads it whole when mapping fails, and passes the bytes to loadGltfModel. loadGltfModel refuses
 * empty or oversized input and checks a binary container's header and chunk sizes. It then gives
 * tinygltf callbacks that resolve each buffer path and admit only regular files under the file's
 * own directory, refuse every write, and leave images undecoded. Loader errors are cut to their
 * first line.
 */
#include "GltfFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host_interchange {

namespace {

constexpr std::uint32_t kGlbMagic = 0x46546c67;    // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4e4f534a;   // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004e4942; // "BIN\0"
constexpr std::size_t kGlbHeaderSize = 12;
constexpr std::size_t kChunkHeaderSize = 8;

// Little-endian 32-bit word at byte offset at, the way glTF's binary container stores its header
// fields; the caller must have four bytes available from at.
std::uint32_t word(const unsigned char* bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// A binary file is told apart by its first word alone; anything else goes to the text parser.
bool isGlb(const unsigned char* bytes, std::size_t size) {
    return size >= 4 && word(bytes, 0) == kGlbMagic;
}

// Checks the 12-byte file header (magic, version, total length) and the first chunk header
// (length, type) against the real size before tinygltf relies on them.
bool checkGlb(const unsigned char* bytes, std::size_t size, std::string& error) {
    if (size < kGlbHeaderSize + kChunkHeaderSize) {
        error = "truncated binary glTF (no room for its header)";
        return false;
    }
    if (word(bytes, 4) != 2) {
        error = "binary glTF of version " + std::to_string(word(bytes, 4)) + " (2 is read)";
        return false;
    }
    const std::size_t length = word(bytes, 8);
    // The declared total length may not exceed what was actually read or mapped, so a cut-off .glb
    // is refused here.
    if (length > size) {
        error = "truncated binary glTF: its header gives " + std::to_string(length) +
                " bytes, the file has " + std::to_string(size);
        return false;
    }
    const std::size_t jsonLength = word(bytes, 12);
    // The JSON chunk must come first, and its length is compared with what the declared length
    // leaves after the file header and its own chunk header.
    if (word(bytes, 16) != kJsonChunk || jsonLength > length - kGlbHeaderSize - kChunkHeaderSize) {
        error = "binary glTF without a whole JSON chunk";
        return false;
    }
    // The binary chunk is optional and is checked only when a whole chunk header fits before the
    // declared end: a length of 100 with a JSON length of 60 puts at at 80, 88 ≤ 100, so the
    // binary chunk may hold at most 12 bytes.
    std::size_t at = kGlbHeaderSize + kChunkHeaderSize + jsonLength;
    if (at + kChunkHeaderSize <= length) {
        const std::size_t binaryLength = word(bytes, at);
        if (word(bytes, at + 4) != kBinaryChunk || binaryLength > length - at - kChunkHeaderSize) {
            error = "truncated binary glTF: its binary chunk does not fit the file";
            return false;
        }
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    // A path without '/' names a file in the working directory, hence ".".
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Only files inside this directory may be read as buffers.
struct Sandbox {
    std::string directory; // resolved, without a trailing '/'
};

// realpath follows symbolic links and "..", so the sandbox test compares real locations; an empty
// string means the path could not be resolved, for example because it does not exist.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : std::string();
}

bool insideSandbox(const std::string& path, void* user) {
    const Sandbox& sandbox = *static_cast<const Sandbox*>(user);
    const std::string real = resolved(path);
    if (real.empty() || sandbox.directory.empty())
        return false;
    // The real path must continue the directory with '/' and at least one more character, so a
    // sibling that shares the prefix fails: with directory /a/b, /a/bc/x.bin is refused because
    // its fifth character is 'c'.
    if (real.size() <= sandbox.directory.size() + 1 ||
        real.compare(0, sandbox.directory.size(), sandbox.directory) != 0 ||
        real[sandbox.directory.size()] != '/')
        return false;
    struct stat info;
    // Only regular files pass, so directories and devices inside the directory are refused as
    // well.
    return stat(real.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// tinygltf's existence test says false for anything outside the sandbox, so such a buffer looks
// missing.
bool fileExists(const std::string& path, void* user) {
    return insideSandbox(path, user);
}

// Paths are handed back unexpanded, so nothing like '~' or environment variables changes where a
// buffer is looked for.
std::string samePath(const std::string& path, void*) {
    return path;
}

// tinygltf's read callback checks the sandbox again on the path actually read, and appends any
// error to tinygltf's message as a line of its own.
bool readInside(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                void* user) {
    if (!insideSandbox(path, user)) {
        if (err != nullptr)
            *err += "buffer file outside the file's directory or missing: " + path + "\n";
        return false;
    }
    std::string error;
    if (!readWholeFile(path, *out, error)) {
        if (err != nullptr)
            *err += error + "\n";
        return false;
    }
    return true;
}

// Every write attempted through tinygltf fails with a message.
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err != nullptr)
        *err += "writing is not allowed while reading\n";
    return false;
}

// Images are not needed: they are kept undecoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // Returning true tells tinygltf the image was handled, so loading goes on.
    return true;
}

std::string firstLine(const std::string& text) {
    // Only the first line of tinygltf's error is reported, with trailing carriage returns and
    // spaces removed; if nothing is left, the generic message is used.
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line.empty() ? std::string("not a glTF file") : line;
}

} // namespace

bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat info;
    // fstat on the open stream checks the very file that was opened, and its size sizes the
    // buffer; a short read or a stream error fails. An empty file gives an empty vector and true.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        error = "not a regular file";
        return false;
    }
    bytes.resize(std::size_t(info.st_size));
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || got != bytes.size()) {
        error = "cannot read the whole file";
        return false;
    }
    return true;
}

bool loadGltfModel(const std::string& path, const std::vector<unsigned char>& bytes,
                   tinygltf::Model& model, std::string& error, std::string& warning) {
    return loadGltfModel(path, bytes.data(), bytes.size(), model, error, warning);
}

bool loadGltfModel(const std::string& path, const unsigned char* data, std::size_t size,
                   tinygltf::Model& model, std::string& error, std::string& warning) {
    if (size == 0) {
        error = "empty file";
        return false;
    }
    // tinygltf takes the size as unsigned int, so larger inputs are refused before the casts
    // below.
    if (size > std::size_t(UINT_MAX)) {
        error = "file too large";
        return false;
    }
    const bool binary = isGlb(data, size);
    if (binary && !checkGlb(data, size, error))
        return false;
    // The sandbox lives in this frame and is passed by address as the callbacks' user data; both
    // Load calls return before it goes away.
    Sandbox sandbox{resolved(directoryOf(path))};
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks({fileExists, samePath, readInside, refuseWrite, &sandbox});
    loader.SetImageLoader(skipImage, nullptr);
    // base is the unresolved directory that tinygltf joins relative buffer URIs to; the callbacks
    // then resolve the joined path.
    const std::string base = directoryOf(path);
    std::string err;
    bool loaded;
    if (binary) {
        loaded = loader.LoadBinaryFromMemory(&model, &err, &warning, data,
                                             static_cast<unsigned int>(size), base);
    } else {
        loaded =
            loader.LoadASCIIFromString(&model, &err, &warning, reinterpret_cast<const char*>(data),
                                       static_cast<unsigned int>(size), base);
    }
    if (!loaded)
        error = firstLine(err);
    return loaded;
}

bool loadGltfFile(const std::string& path, tinygltf::Model& model, std::string& error,
                  std::string& warning) {
    // The file is mapped rather than read: its bytes are only looked at once, by tinygltf,
    // which copies what it keeps.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        error = "not a regular file";
        return false;
    }
    const std::size_t size = std::size_t(info.st_size);
    // Mapping zero bytes fails, so an empty file is refused here, as loadGltfModel would refuse
    // it.
    if (size == 0) {
        ::close(descriptor);
        error = "empty file";
        return false;
    }
    // The mapping stays valid after the descriptor is closed, which happens right away on both
    // outcomes.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    ::close(descriptor);
    // When mapping is not possible, the file is read into memory and loaded the same way.
    if (mapped == MAP_FAILED) {
        std::vector<unsigned char> bytes;
        return readWholeFile(path, bytes, error) &&
               loadGltfModel(path, bytes, model, error, warning);
    }
    const bool loaded =
        loadGltfModel(path, static_cast<const unsigned char*>(mapped), size, model, error, warning);
    ::munmap(mapped, size);
    return loaded;
}

} // namespace host_interchange
