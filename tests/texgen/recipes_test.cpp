// The ten texture recipes: the facts each texture must show, and one hash over all of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "data/texts.h"
#include "tests/texgen/canvas_fixture.h"
#include "texgen/font.h"
#include "texgen/operators.h"
#include "texgen/texgen.h"

namespace {

// Runs FNV-1a over the bytes: each byte is XORed in, then the hash is multiplied by the FNV prime,
// with wrap-around mod 2^64 since the type is unsigned. The default seed is the standard offset
// basis. Passing an earlier result as the seed continues one running hash across several buffers.
// A count of zero returns the seed unchanged.
uint64_t Fnv1a64(const uint8_t* bytes, size_t count, uint64_t hash = 0xCBF29CE484222325ull)
{
    for (size_t i = 0; i < count; ++i) {
        // XOR before multiply is what makes this FNV-1a rather than FNV-1; swapping the two lines
        // would change every golden value below.
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// Where a set of texts puts ink: stamped in white on a black canvas.
struct TextAt {
    // Passed straight to FontStampText, so y is the glyph cell's bottom row and its top row lands
    // on y + 7.
    int x, y;
    const char* text;
};

// The stamps union on one black canvas, so overlapping texts simply share ink. Font stamping
// ignores g_writeMode, so the mask does not depend on the mode a test has left set.
CanvasPtr InkMask(std::initializer_list<TextAt> texts)
{
    CanvasPtr mask = MakeCanvas(0);
    for (const TextAt& t : texts)
        FontStampText(mask.get(), t.x, t.y, t.text, 255, 255, 255);
    return mask;
}

// Checking red alone is enough because InkMask writes only 0 or 255 into all three channels.
bool IsInk(const TextureCanvas* mask, int x, int y)
{
    return PixelAt(mask, x, y).r != 0;
}

class TexRecipes : public ::testing::Test {
protected:
    // Builds once for the whole suite; every test reads the same canvases. A test that changes
    // g_writeMode must put back '*', because BuildKeepsTenCanvasesAndLeavesMultiplyMode expects
    // the mode the build left.
    static void SetUpTestSuite() { TexBuildCanvases(); }
    // Returns the global pointer as is; the test neither owns nor frees it.
    static const TextureCanvas* Texture(int k) { return g_textureCanvases[k]; }
};

// FNV-1a 64 of each canvas, and of all ten in order: any change to a single
// pixel of any texture changes these.
const uint64_t TEXTURE_HASHES[TEXTURE_COUNT] = {
    0x4BD3A42B197B73D1ull,  // texture 0
    0x7C21854279392325ull,  // texture 1
    0x3835EC72842959E7ull,  // texture 2
    0x2BBCFC05E9F0CAACull,  // texture 3
    0x2783F8439F5847BCull,  // texture 4
    0xE6A001CC8928B169ull,  // texture 5
    0x92326D62979A2E00ull,  // texture 6
    0xEF540B34C8F238E3ull,  // texture 7
    0x90E83A09F137DB62ull,  // texture 8
    0xBA906694BDE4504Full,  // texture 9
};
// Equals the FNV-1a of all ten canvases' bytes concatenated in index order, since each canvas
// continues the previous hash.
const uint64_t ALL_TEXTURES_HASH = 0x53B59BD1F9817785ull;

TEST_F(TexRecipes, GoldenHashes)
{
    // Starts from the offset basis so the chained loop reproduces ALL_TEXTURES_HASH.
    uint64_t all = 0xCBF29CE484222325ull;
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        const uint64_t hash = Fnv1a64(Texture(k)->bytes, CANVAS_BYTES);
        char text[32];
        // Prints the hash as a ready C++ literal, so a failing value can be pasted into
        // TEXTURE_HASHES.
        std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(hash));
        EXPECT_EQ(hash, TEXTURE_HASHES[k]) << "texture " << k << " hashes to " << text;
        all = Fnv1a64(Texture(k)->bytes, CANVAS_BYTES, all);
    }
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(all));
    EXPECT_EQ(all, ALL_TEXTURES_HASH) << "all ten hash to " << text;
}

TEST_F(TexRecipes, BuildKeepsTenCanvasesAndLeavesMultiplyMode)
{
    // The final recipe step leaves the global mode at multiply, and later tests rely on that.
    EXPECT_EQ(g_writeMode, '*');
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        ASSERT_NE(Texture(k), nullptr) << "texture " << k;
        for (int other = 0; other < k; ++other)
            EXPECT_NE(Texture(k), Texture(other));
    }

    // A second build reuses the same canvases and gives the same bytes.
    TextureCanvas* before[TEXTURE_COUNT];
    // Byte copies and raw pointers are taken before the rebuild, so reuse of the canvases and
    // repeatability can be checked separately.
    CanvasPtr copies[TEXTURE_COUNT];
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        before[k] = g_textureCanvases[k];
        copies[k] = CopyCanvas(g_textureCanvases[k]);
    }
    // 'x' is an unknown mode that leaves pixels untouched, so the bytes can match only if the
    // build sets every mode it needs itself.
    g_writeMode = 'x';
    TexBuildCanvases();
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        EXPECT_EQ(g_textureCanvases[k], before[k]);
        EXPECT_EQ(0, std::memcmp(copies[k]->bytes, Texture(k)->bytes, CANVAS_BYTES)) << "texture " << k;
    }
}

TEST_F(TexRecipes, Texture1IsOneColourEverywhere)
{
    // Walks raw 3-byte pixels in memory order instead of x and y.
    for (int i = 0; i < CANVAS_PIXELS; ++i) {
        const uint8_t* p = Texture(1)->bytes + 3 * i;
        ASSERT_EQ((Rgb{p[0], p[1], p[2]}), (Rgb{111, 111, 243})) << "pixel " << i;
    }
}

TEST_F(TexRecipes, Texture3IsTwoLightsBlurredOnce)
{
    CanvasPtr lights = MakeCanvas(0);
    // Rebuilds texture 3 independently from its two lights under '=', then compares with the built
    // canvas byte for byte.
    g_writeMode = '=';
    TexRadialLight(lights.get(), 128, 128, 80, 4.445f, 0.145f, 1.445f);
    TexRadialLight(lights.get(), 128, 128, 40, 1.2f, 1.2f, 1.0f);
    EXPECT_EQ(PixelAt(lights.get(), 128, 128), (Rgb{254, 254, 255}));
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const int dx = x - 128;
            const int dy = y - 128;
            // Integer form of the distance check: only pixels with squared distance below 81 * 81
            // = 6561 can be lit.
            if (dx * dx + dy * dy >= 81 * 81) {  // truncated distance above 80
                ASSERT_EQ(PixelAt(lights.get(), x, y), (Rgb{0, 0, 0})) << "at " << Point{x, y};
            }
        }
    }
    // Blurring last matters: the blur spreads light past radius 80, so the black-outside check
    // must come before it.
    TexBlur(lights.get(), 1);
    EXPECT_EQ(0, std::memcmp(lights->bytes, Texture(3)->bytes, CANVAS_BYTES));
    // Puts back the multiply mode the other tests expect.
    g_writeMode = '*';
}

TEST_F(TexRecipes, Texture4IsFiveBandsUnderTheTitle)
{
    // Every pixel of these inclusive row ranges must be black; the rows between them hold the
    // bands and the title.
    const int blackRows[][2] = {{0, 99}, {102, 103}, {107, 107}, {148, 148}, {152, 153}, {156, 255}};
    for (const auto& rows : blackRows) {
        for (int y = rows[0]; y <= rows[1]; ++y) {
            for (int x = 0; x < CANVAS_SIZE; ++x)
                ASSERT_EQ(PixelAt(Texture(4), x, y), (Rgb{0, 0, 0})) << "at " << Point{x, y};
        }
    }
    // Each band row needs at least one lit pixel, which rules out a band that came out entirely
    // black.
    const int bands[] = {100, 101, 104, 105, 106, 108, 147, 149, 150, 151, 154, 155};
    for (int y : bands) {
        int lit = 0;
        for (int x = 0; x < CANVAS_SIZE; ++x)
            lit += PixelAt(Texture(4), x, y) != Rgb{0, 0, 0};
        EXPECT_GT(lit, 0) << "band row " << y;
    }

    // The swirl keeps every channel below 128, so red 255 is the title's ink
    // and nothing else; it matches the stamped text exactly.
    CanvasPtr title = InkMask({{90, 123, TEXT_TITLE}});
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const bool ink = PixelAt(Texture(4), x, y).r == 255;
            ASSERT_EQ(ink, IsInk(title.get(), x, y)) << "at " << Point{x, y};
            if (ink) {
                EXPECT_EQ(PixelAt(Texture(4), x, y), (Rgb{255, 47, 15}));
                // The title starts at x = 90 and is 8 rows tall, so its ink sits within rows 123
                // to 130.
                EXPECT_TRUE(y >= 123 && y <= 130 && x >= 90 && x <= 187) << "at " << Point{x, y};
            }
        }
    }
}

TEST_F(TexRecipes, Textures2And5AreFramedDigitPanels)
{
    // Top, bottom and middle digit rows are masked separately because their colours differ: white
    // for top and bottom, (175, 175, 0) for the middle.
    CanvasPtr white = InkMask({{2, 220, TEXT_DIGIT_ROW_TOP}, {2, 80, TEXT_DIGIT_ROW_BOTTOM}});
    CanvasPtr yellow = InkMask({{2, 140, TEXT_DIGIT_ROW_MIDDLE}});
    for (int k : {2, 5}) {
        const TextureCanvas* t = Texture(k);
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            ASSERT_EQ(PixelAt(t, x, 0), (Rgb{255, 255, 255})) << "texture " << k;
            ASSERT_EQ(PixelAt(t, x, 255), (Rgb{255, 255, 255})) << "texture " << k;
        }
        for (int y = 1; y < 255; ++y) {
            for (int x = 0; x < CANVAS_SIZE; ++x) {
                const Rgb c = PixelAt(t, x, y);
                // Columns 0 and 253 carry the vertical frame lines; rows 0 and 255 were checked
                // above as fully white.
                if (x == 0 || x == 253) {
                    // Red lines only: green and blue keep the embossed plasma.
                    ASSERT_EQ(c.r, 255) << "texture " << k << " at " << Point{x, y};
                    ASSERT_LT(c.g, 128) << "texture " << k << " at " << Point{x, y};
                    ASSERT_LT(c.b, 128) << "texture " << k << " at " << Point{x, y};
                } else if (IsInk(white.get(), x, y)) {
                    ASSERT_EQ(c, (Rgb{255, 255, 255})) << "texture " << k << " at " << Point{x, y};
                } else if (IsInk(yellow.get(), x, y)) {
                    ASSERT_EQ(c, (Rgb{175, 175, 0})) << "texture " << k << " at " << Point{x, y};
                } else {
                    ASSERT_TRUE(c.r < 128 && c.g < 128 && c.b < 128) << "texture " << k << " at " << Point{x, y};
                }
                if (IsInk(white.get(), x, y) || IsInk(yellow.get(), x, y)) {
                    // With 10 columns per cell starting at x = 2, ink ending by column 239 means
                    // each digit row is at most 24 characters long, the 24th cell starting at 232.
                    ASSERT_TRUE(x >= 2 && x <= 239);
                }
            }
        }
    }
    // The two differ only in the plasma's colour balance.
    EXPECT_NE(0, std::memcmp(Texture(2)->bytes, Texture(5)->bytes, CANVAS_BYTES));
}

TEST_F(TexRecipes, Texture6CarriesTwelveWhiteGreetingLines)
{
    std::initializer_list<TextAt> lines = {
        {2, 240, TEXT_GREETINGS[0]}, {2, 220, TEXT_GREETINGS[1]}, {2, 200, TEXT_GREETINGS[2]},
        {2, 180, TEXT_GREETINGS[3]}, {2, 160, TEXT_GREETINGS[4]}, {2, 140, TEXT_GREETINGS[5]},
        {2, 120, TEXT_GREETINGS[6]}, {2, 100, TEXT_GREETINGS[7]}, {2, 80, TEXT_GREETINGS[8]},
        {2, 60, TEXT_GREETINGS[9]},  {2, 40, TEXT_GREETINGS[10]}, {2, 20, TEXT_GREETINGS[11]},
    };
    for (const TextAt& line : lines) {
        // 22 characters starting at x = 2 put the last cell at 212, well inside the canvas.
        const std::string text = line.text;
        EXPECT_EQ(text.size(), 22u) << text;
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        for (char c : text)
            EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '.' || c == ' ') << text;
    }
    CanvasPtr mask = InkMask(lines);
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const Rgb c = PixelAt(Texture(6), x, y);
            // Ink must be pure white; any other pixel must keep every channel below 128, the range
            // the plasma background stays in.
            if (IsInk(mask.get(), x, y))
                ASSERT_EQ(c, (Rgb{255, 255, 255})) << "at " << Point{x, y};
            else
                ASSERT_TRUE(c.r < 128 && c.g < 128 && c.b < 128) << "at " << Point{x, y};
        }
    }
}

TEST_F(TexRecipes, Texture8IsWhiteInkOnBlack)
{
    // Byte equality with the mask means the texture holds nothing beyond the three credit lines.
    CanvasPtr mask = InkMask({{5, 200, TEXT_CREDIT_TOP}, {5, 140, TEXT_CREDIT_MIDDLE}, {5, 90, TEXT_CREDIT_BOTTOM}});
    EXPECT_EQ(0, std::memcmp(mask->bytes, Texture(8)->bytes, CANVAS_BYTES));
}

TEST_F(TexRecipes, Texture9IsTheLogoInPlasmaColoursOnBlack)
{
    CanvasPtr mask = MakeCanvas(0);
    // Logo lines step 15 rows down from row 240.
    for (int i = 0; i < TEXT_LOGO_LINES; ++i)
        FontStampText(mask.get(), 2, 240 - 15 * i, TEXT_LOGO[i], 255, 255, 255);

    // The plasma's own colours, all below 128 so '=' stores them as they are.
    CanvasPtr plasma = MakeCanvas(0);
    g_writeMode = '=';
    // Uses the same plasma parameters as the recipe under '=', since all channels are below 128
    // and '=' stores them unchanged.
    TexPlasma(plasma.get(), 256, 256, 128, 128, 0, 0, 0.445f, 0.145f, 0.045f);
    g_writeMode = '*';

    int lit = 0;
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const Rgb c = PixelAt(Texture(9), x, y);
            if (!IsInk(mask.get(), x, y)) {
                ASSERT_EQ(c, (Rgb{0, 0, 0})) << "at " << Point{x, y};
                continue;
            }
            // Ink (15, 15, 15) times the stored green 15; blue by the new green, read signed.
            const Rgb p = PixelAt(plasma.get(), x, y);
            // Mirrors '*': red and green are scaled and clamped. Blue is then multiplied by the
            // new green read signed. For example, p.g = 20 gives green 300, which clamps to 255
            // and reads -1, so blue becomes clamp(-p.b) = 0.
            const int green = TexClamp(15 * p.g);
            const Rgb expected{TexClamp(15 * p.r), green, TexClamp(p.b * TexSigned(static_cast<uint8_t>(green)))};
            ASSERT_EQ(c, expected) << "at " << Point{x, y};
            lit += c != Rgb{0, 0, 0};
        }
    }
    // Without this floor, an all-black texture would pass the loop whenever the ink also came out
    // black.
    EXPECT_GT(lit, 1000);
}

}  // namespace
