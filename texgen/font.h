// The 8x8 bitmap font and the stamping of glyphs and texts into a canvas.
#pragma once
#include <array>
#include <cstdint>

#include "data/font_glyphs.h"
#include "texgen/canvas.h"

constexpr int FONT_GLYPH_BYTES = 64;  // 8 rows of 8 pixels, one byte per pixel
constexpr int FONT_ADVANCE = 10;      // columns from one character's cell to the next

// Glyph g is character code 32 + g; 64 bytes, rows top to bottom, each row
// left to right, 1 for ink and 0 for none.
struct FontGlyph {
    uint8_t pixels[FONT_GLYPH_BYTES];
};
extern const std::array<FontGlyph, FONT_GLYPH_COUNT> FONT_GLYPHS;

// Stamps glyph `glyph` with its cell's lower-left corner at column x, row y:
// the glyph's top row lands on row y + 7 so it stands upright when row 255 is
// the top of the image. Ink pixels take the low 8 bits of the colour directly,
// without the write mode; other pixels keep their bytes.
void FontStampGlyph(TextureCanvas* canvas, int glyph, int x, int y, int red, int green, int blue);

// Stamps a zero-terminated text, character i at column x + 10 * i, row y.
void FontStampText(TextureCanvas* canvas, int x, int y, const char* text, int red, int green,
                   int blue);
