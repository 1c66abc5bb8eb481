/*
 * Reads a PNG with libpng into DecodedPng row by row, requesting no transforms, so rows keep the
 * file's own bit depth and colour type. It returns false for a file that cannot be opened, a bad
 * signature or a libpng error.
 */
#include "pngDecoding.h"

#include <csetjmp>
#include <cstdio>

bool decode(const std::filesystem::path& path, DecodedPng& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    png_byte signature[8] = {};
    const bool isPng = std::fread(signature, 1, 8, file) == 8 && !png_sig_cmp(signature, 0, 8);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng long-jumps back here on a read error; both that and a bad signature free the reader
    // and close the file.
    if (!isPng || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out.width, &out.height, &out.bitDepth, &out.colourType, &out.interlace,
                 nullptr, nullptr);
    out.rows.assign(out.height, std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
    for (auto& row : out.rows)
        png_read_row(png, row.data(), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}
