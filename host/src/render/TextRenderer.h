#pragma once

// Text of UI drawables, drawn with stb_truetype in a packaged TrueType font found at run time in
// the standard Debian font directories. Without a font file, texts are skipped (a picture with
// every other item is more useful than none).

#include "FrameDescription.h"
#include "FrameImage.h"

#include <string>

namespace host_render {

// Pixel height of the drawables' text.
constexpr float kTextPixelHeight = 13.0f;

// Whether a font was found (it is loaded once per process).
bool textFontAvailable();

// Draws the text with its baseline at anchor.y, starting at, centred on or ending at anchor.x
// as the alignment says; with a background, its box is filled first. Opaque: glyph pixels of at
// least half coverage take the colour.
void drawText(FrameImage& image, const UiDrawable& text);

} // namespace host_render
