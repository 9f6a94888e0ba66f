// The glyph table and the stamping of glyphs and texts.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/texgen/canvas_fixture.h"
#include "texgen/font.h"

namespace {

class FontStamp : public ::testing::Test {
protected:
    void SetUp() override { g_writeMode = '='; }
    void TearDown() override { g_writeMode = '='; }
};

int InkCount(const TextureCanvas* canvas, Rgb colour)
{
    int count = 0;
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x)
            count += PixelAt(canvas, x, y) == colour;
    }
    return count;
}

TEST_F(FontStamp, GlyphTableHoldsOneBytePerPixel)
{
    static_assert(sizeof(FONT_GLYPHS) == 3776);
    // "A", row 0 is 08: only column 4; row 4 is 7F: columns 1 to 7.
    const uint8_t* a = FONT_GLYPHS['A' - 32].pixels;
    const uint8_t rowA0[8] = {0, 0, 0, 0, 1, 0, 0, 0};
    const uint8_t rowA4[8] = {0, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(a, rowA0, 8));
    EXPECT_EQ(0, std::memcmp(a + 32, rowA4, 8));
    for (int g = 0; g < FONT_GLYPH_COUNT; ++g) {
        for (int i = 0; i < FONT_GLYPH_BYTES; ++i)
            ASSERT_LE(FONT_GLYPHS[g].pixels[i], 1) << "glyph " << g;
    }
    for (int i = 0; i < FONT_GLYPH_BYTES; ++i)
        EXPECT_EQ(FONT_GLYPHS[0].pixels[i], 0);  // space
}

TEST_F(FontStamp, GlyphStandsUprightWithItsTopRowAtYPlus7)
{
    // "I": top and bottom rows 1C (columns 3-5), column 4 between them.
    CanvasPtr canvas = MakeCanvas(0);
    FontStampText(canvas.get(), 0, 0, "I", 1, 2, 3);
    const Rgb ink{1, 2, 3};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool expected = (y == 0 || y == 7) ? (x >= 3 && x <= 5) : x == 4;
            EXPECT_EQ(PixelAt(canvas.get(), x, y) == ink, expected) << "at " << Point{x, y};
        }
    }
    EXPECT_EQ(InkCount(canvas.get(), ink), 12);

    // "L" is asymmetric both ways: its top row 20 (column 2) must land on
    // row y + 7, and its bottom row 3E (columns 2-6) on row y.
    CanvasPtr l = MakeCanvas(0);
    FontStampGlyph(l.get(), 'L' - 32, 10, 20, 9, 9, 9);
    EXPECT_EQ(PixelAt(l.get(), 12, 27), (Rgb{9, 9, 9}));
    EXPECT_EQ(PixelAt(l.get(), 13, 27), (Rgb{0, 0, 0}));
    for (int x = 12; x <= 16; ++x)
        EXPECT_EQ(PixelAt(l.get(), x, 20), (Rgb{9, 9, 9})) << "column " << x;
    EXPECT_EQ(PixelAt(l.get(), 17, 20), (Rgb{0, 0, 0}));
    // Row 6 of "L" is 22: the dot at column 6 sits on canvas row 21.
    EXPECT_EQ(PixelAt(l.get(), 16, 21), (Rgb{9, 9, 9}));
}

TEST_F(FontStamp, StampsInkOnlyBypassingTheWriteMode)
{
    // On a canvas full of one colour, in modes that would otherwise change or
    // ignore the write, only the ink takes the text colour.
    for (char mode : {'=', '*', '+', 'x'}) {
        CanvasPtr canvas = MakeCanvas(200);
        g_writeMode = mode;
        FontStampText(canvas.get(), 30, 40, "I", -1, 255, 256 + 7);
        EXPECT_EQ(PixelAt(canvas.get(), 34, 44), (Rgb{255, 255, 7})) << "mode " << mode;
        EXPECT_EQ(PixelAt(canvas.get(), 33, 44), (Rgb{200, 200, 200})) << "mode " << mode;
        EXPECT_EQ(InkCount(canvas.get(), {255, 255, 7}), 12) << "mode " << mode;
    }
}

TEST_F(FontStamp, TextAdvancesTenColumnsPerCharacterSpacesIncluded)
{
    CanvasPtr canvas = MakeCanvas(0);
    FontStampText(canvas.get(), 2, 100, "I I", 50, 50, 50);
    // Both "I"s: column 4 of the cell at x = 2 and at x = 22.
    EXPECT_EQ(PixelAt(canvas.get(), 6, 103), (Rgb{50, 50, 50}));
    EXPECT_EQ(PixelAt(canvas.get(), 26, 103), (Rgb{50, 50, 50}));
    EXPECT_EQ(InkCount(canvas.get(), {50, 50, 50}), 24);

    // 25 characters from x = 2: the last cell starts at 242 and its ink ends
    // by column 249. "M" has ink in its cell's column 7.
    CanvasPtr wide = MakeCanvas(0);
    FontStampText(wide.get(), 2, 0, "MMMMMMMMMMMMMMMMMMMMMMMMM", 1, 1, 1);
    EXPECT_EQ(PixelAt(wide.get(), 249, 0), (Rgb{1, 1, 1}));
    EXPECT_EQ(PixelAt(wide.get(), 243, 0), (Rgb{1, 1, 1}));
    for (int y = 0; y < 8; ++y) {
        for (int x = 250; x < CANVAS_SIZE; ++x)
            EXPECT_EQ(PixelAt(wide.get(), x, y), (Rgb{0, 0, 0}));
    }
}

TEST_F(FontStamp, BlankTextsAndCodesOutsideTheFontStampNothing)
{
    CanvasPtr canvas = MakeCanvas(77);
    FontStampText(canvas.get(), 0, 0, "", 1, 1, 1);
    FontStampText(canvas.get(), 0, 0, "                         ", 1, 1, 1);
    FontStampText(canvas.get(), 0, 0, "abc~\x7f\x1f", 1, 1, 1);
    CanvasPtr untouched = MakeCanvas(77);
    EXPECT_EQ(0, std::memcmp(canvas->bytes, untouched->bytes, CANVAS_BYTES));
}

TEST_F(FontStamp, InkPastTheCanvasEdgeIsDropped)
{
    // "M" has ink in its cell's columns 1 and 7. At x = 250 column 7 would be
    // canvas column 257; it must not reach column 1 of the next row up.
    CanvasPtr canvas = MakeCanvas(0);
    FontStampGlyph(canvas.get(), 'M' - 32, 250, 10, 5, 5, 5);
    EXPECT_EQ(PixelAt(canvas.get(), 251, 17), (Rgb{5, 5, 5}));
    for (int y = 10; y <= 18; ++y) {
        EXPECT_EQ(PixelAt(canvas.get(), 0, y), (Rgb{0, 0, 0}));
        EXPECT_EQ(PixelAt(canvas.get(), 1, y), (Rgb{0, 0, 0}));
    }
    // Cells reaching above row 255 or below row 0 keep to the canvas.
    CanvasPtr top = MakeCanvas(0);
    FontStampGlyph(top.get(), 'I' - 32, 100, 252, 5, 5, 5);
    FontStampGlyph(top.get(), 'I' - 32, 100, -4, 5, 5, 5);
    EXPECT_EQ(PixelAt(top.get(), 104, 255), (Rgb{5, 5, 5}));
    EXPECT_EQ(PixelAt(top.get(), 104, 0), (Rgb{5, 5, 5}));
    EXPECT_EQ(InkCount(top.get(), {5, 5, 5}), 6 + 6);
}

}  // namespace
