#include "PngWriter.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace host_render {

namespace {

void onPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message ? message : "PNG encoding failed";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Encodes into an open file. Kept apart from anything with a destructor: libpng reports
// errors by longjmp out of its calls.
bool encode(const FrameImage& image, std::FILE* file, std::string& error) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!png) {
        error = "cannot start the PNG encoder";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "cannot start the PNG encoder";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = image.height() - 1; row >= 0; --row)
        png_write_row(png, image.row(row));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::string systemMessage(int code) {
    return std::strerror(code);
}

// A new file beside the target. open() with mode 0666 leaves the permissions to the umask, as
// for any file the host writes; the name is made unique per process and call.
int createTemporary(const std::string& path, std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary =
            path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

bool writePng(const FrameImage& image, const std::string& path, std::string& error) {
    std::string temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) {
        error = "cannot write " + path + ": " + systemMessage(errno);
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        error = "cannot write " + path + ": " + systemMessage(errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    std::string encodeError;
    bool ok = encode(image, file, encodeError);
    if (!ok)
        error = "cannot write " + path + ": " + encodeError;
    // Data still buffered may fail only now (a full disk).
    if (std::fflush(file) != 0) {
        if (ok)
            error = "cannot write " + path + ": " + systemMessage(errno);
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        error = "cannot write " + path + ": " + systemMessage(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + systemMessage(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

} // namespace host_render
