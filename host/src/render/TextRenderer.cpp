/*
 * Draws UI text with stb_truetype. The first font in a fixed list that loads is read once per
 * process. Each UTF-8 string is decoded to code points, and advances with kerning give the line
 * width used for alignment and for culling. Then an optional background box is filled, and each
 * glyph is rasterized, storing its pixels of at least half coverage.
 */
#include "TextRenderer.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace host_render {

namespace {

// Tried in this order; the first that opens and initializes is used.
const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

struct LoadedFont {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

std::unique_ptr<LoadedFont> loadFont() {
    for (const char* path : kFontPaths) {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            continue;
        auto font = std::make_unique<LoadedFont>();
        // The whole file is kept in data because stbtt_fontinfo refers into these bytes, so both
        // live together in one LoadedFont.
        font->data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // Index 0 picks the first font of a collection; a negative offset means the bytes are not
        // a usable font.
        const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
        if (offset >= 0 && stbtt_InitFont(&font->info, font->data.data(), offset))
            return font;
    }
    return nullptr;
}

const LoadedFont* font() {
    // The static is initialized once even when it is null, so a missing font is not searched for
    // again on each call.
    static const std::unique_ptr<LoadedFont> loaded = loadFont();
    return loaded.get();
}

// Code points of UTF-8 text; a malformed byte stands for itself as Latin-1.
std::vector<int> codePoints(const std::string& text) {
    std::vector<int> result;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte gives the count of continuation bytes; "é" as 0xC3 0xA9 has extra 1 and cp
        // = (0x03 << 6) | 0x29 = 0xE9.
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        int cp = extra == 3   ? byte & 0x07
                 : extra == 2 ? byte & 0x0F
                 : extra == 1 ? byte & 0x1F
                              : byte;
        // A sequence that would run past the end of the text is invalid.
        bool valid = i + extra < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Bytes 0xF8 and above, lone continuation bytes and broken sequences are each pushed as
        // one code point, and decoding resumes at the next byte.
        if (!valid || byte >= 0xF8 || (byte >= 0x80 && byte < 0xC0)) {
            result.push_back(byte);
            ++i;
        } else {
            result.push_back(cp);
            i += extra + 1;
        }
    }
    return result;
}

void fillBox(FrameImage& image, double x0, double y0, double x1, double y1,
             const RenderColour& colour) {
    // Edges are rounded outwards and clamped to the image, so the filled pixels stay inside it,
    // and an inverted box fills nothing.
    const int left = static_cast<int>(std::max(0.0, std::floor(x0)));
    const int bottom = static_cast<int>(std::max(0.0, std::floor(y0)));
    const int right = static_cast<int>(std::min<double>(image.width(), std::ceil(x1)));
    const int top = static_cast<int>(std::min<double>(image.height(), std::ceil(y1)));
    for (int y = bottom; y < top; ++y)
        for (int x = left; x < right; ++x)
            image.setPixel(x, y, colour);
}

} // namespace

bool textFontAvailable() {
    return font() != nullptr;
}

void drawText(FrameImage& image, const UiDrawable& text) {
    const LoadedFont* loaded = font();
    if (!loaded || !std::isfinite(text.center2d.x) || !std::isfinite(text.center2d.y))
        return;
    const stbtt_fontinfo& info = loaded->info;
    // Converts font units to pixels for a 13-pixel glyph height.
    const float scale = stbtt_ScaleForPixelHeight(&info, kTextPixelHeight);
    const std::vector<int> cps = codePoints(text.text);

    std::vector<double> advances(cps.size());
    double width = 0.0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, cps[i], &advance, &bearing);
        // Kerning with the next character is folded into each advance, so the last character has
        // none.
        if (i + 1 < cps.size())
            advance += stbtt_GetCodepointKernAdvance(&info, cps[i], cps[i + 1]);
        advances[i] = advance * scale;
        width += advances[i];
    }
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);

    double x = text.center2d.x;
    if (text.alignment == TextAlignment::center)
        x -= width / 2.0;
    else if (text.alignment == TextAlignment::right)
        x -= width;
    // The baseline is floored so glyph rows land on whole pixel rows.
    const double baseline = std::floor(text.center2d.y);
    // Glyphs far outside the view are not rasterized at all.
    if (x > image.width() || x + width < 0.0 || baseline - ascent * scale > image.height() ||
        baseline + ascent * scale < 0.0)
        return;
    // The box spans from the descent (negative) below the baseline to the ascent above it, with a
    // 2-pixel margin.
    if (text.hasBackground)
        fillBox(image, x - 2.0, baseline + descent * scale - 2.0, x + width + 2.0,
                baseline + ascent * scale + 2.0, text.background);

    for (std::size_t i = 0; i < cps.size(); ++i) {
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* bitmap =
            stbtt_GetCodepointBitmap(&info, scale, scale, cps[i], &w, &h, &xoff, &yoff);
        // Only the pen's pixel column is floored; x keeps summing fractional advances.
        const int left = static_cast<int>(std::floor(x)) + xoff;
        // The bitmap's rows run downwards from yoff below the baseline; window y runs upwards.
        for (int row = 0; bitmap && row < h; ++row) {
            // Bitmap rows run downwards while window y runs upwards; yoff = -9 puts row 0 at
            // baseline + 9.
            const int py = static_cast<int>(baseline) - yoff - row;
            if (py < 0 || py >= image.height())
                continue;
            for (int col = 0; col < w; ++col) {
                const int px = left + col;
                if (px >= 0 && px < image.width() && bitmap[row * w + col] >= 128)
                    image.setPixel(px, py, text.colour);
            }
        }
        stbtt_FreeBitmap(bitmap, nullptr);
        x += advances[i];
    }
}

} // namespace host_render
