// The font's glyph records and the glyph and text stamps.
#include "texgen/font.h"

#include <array>

namespace {

constexpr std::array<FontGlyph, FONT_GLYPH_COUNT> FontExpandGlyphs()
{
    std::array<FontGlyph, FONT_GLYPH_COUNT> glyphs{};
    for (int g = 0; g < FONT_GLYPH_COUNT; ++g) {
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 8; ++column)
                glyphs[g].pixels[row * 8 + column] = (FONT_GLYPH_ROWS[g][row] >> (7 - column)) & 1;
        }
    }
    return glyphs;
}

// Texts rely on column 0 (bit 7) being blank for the gap between their cells.
constexpr bool FontLeftColumnBlank()
{
    for (const auto& rows : FONT_GLYPH_ROWS) {
        for (uint8_t row : rows) {
            if (row & 0x80)
                return false;
        }
    }
    return true;
}
static_assert(FontLeftColumnBlank());

}  // namespace

constexpr std::array<FontGlyph, FONT_GLYPH_COUNT> FONT_GLYPHS = FontExpandGlyphs();
static_assert(sizeof(FONT_GLYPHS) == FONT_GLYPH_COUNT * FONT_GLYPH_BYTES);

void FontStampGlyph(TextureCanvas* canvas, int glyph, int x, int y, int red, int green, int blue)
{
    // Codes outside the font's set stamp nothing.
    if (glyph < 0 || glyph >= FONT_GLYPH_COUNT)
        return;
    const uint8_t* ink = FONT_GLYPHS[glyph].pixels;
    for (int row = 0; row < 8; ++row) {
        const int canvasRow = y + 7 - row;
        for (int column = 0; column < 8; ++column) {
            const int canvasColumn = x + column;
            // Ink that would fall outside the canvas is dropped rather than
            // wrapped into a neighbouring row.
            if (!ink[row * 8 + column] || canvasRow < 0 || canvasRow >= CANVAS_SIZE ||
                canvasColumn < 0 || canvasColumn >= CANVAS_SIZE)
                continue;
            uint8_t* p = canvas->bytes + 3 * (canvasRow * CANVAS_SIZE + canvasColumn);
            p[0] = static_cast<uint8_t>(red);
            p[1] = static_cast<uint8_t>(green);
            p[2] = static_cast<uint8_t>(blue);
        }
    }
}

void FontStampText(TextureCanvas* canvas, int x, int y, const char* text, int red, int green,
                   int blue)
{
    for (int i = 0; text[i] != '\0'; ++i) {
        const int glyph = static_cast<unsigned char>(text[i]) - FONT_FIRST_CODE;
        FontStampGlyph(canvas, glyph, x + FONT_ADVANCE * i, y, red, green, blue);
    }
}
