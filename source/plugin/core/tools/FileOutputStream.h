#pragma once

// A RapidJSON output stream into a file descriptor through one large buffer. Layer files run to
// hundreds of megabytes, so the writer must not pay a call per character; the stream also keeps
// the first write error, which the plain file stream of the library drops.

#include <cstddef>
#include <vector>

namespace ImportExport {

class FileOutputStream {
public:
    using Ch = char;
    static constexpr std::size_t DEFAULT_BUFFER_SIZE = std::size_t(1) << 20;

    // The stream writes to fd but does not own it.
    explicit FileOutputStream(int fd, std::size_t bufferSize = DEFAULT_BUFFER_SIZE);
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    void Put(char c) {
        if (current == end)
            Flush();
        *current++ = c;
    }
    // Room for count characters, so that the writer can put them without checks.
    void reserve(std::size_t count) {
        if (static_cast<std::size_t>(end - current) < count)
            makeRoom(count);
    }
    void putUnchecked(char c) { *current++ = c; }
    void Flush();

    // 0 while every write succeeded, else the errno of the first failed one.
    int error() const { return firstError; }

    // Input stream members the writer's stream concept names but never calls.
    char Peek() const { return '\0'; }
    char Take() { return '\0'; }
    std::size_t Tell() const { return 0; }
    char* PutBegin() { return nullptr; }
    std::size_t PutEnd(char*) { return 0; }

private:
    void makeRoom(std::size_t count);
    void writeAll(const char* data, std::size_t size);

    int fd;
    int firstError = 0;
    std::vector<char> buffer;
    char* current;
    char* end;
};

// The writer's reserved puts: one bound check per number or string instead of one per character.
inline void PutReserve(FileOutputStream& stream, std::size_t count) {
    stream.reserve(count);
}
inline void PutUnsafe(FileOutputStream& stream, char c) {
    stream.putUnchecked(c);
}

} // namespace ImportExport
