// Write modes, clamping, wrapping and the canvas-to-canvas apply.
#include <gtest/gtest.h>

#include "tests/texgen/canvas_fixture.h"
#include "texgen/canvas.h"

namespace {

struct WriteCase {
    char mode;
    Rgb stored;
    Rgb argument;
    Rgb expected;
};

const WriteCase WRITE_CASES[] = {
    {'=', {9, 9, 9}, {300, -5, 128}, {255, 0, 128}},         // replace, clamped both ways
    {'+', {200, 100, 0}, {100, 100, 7}, {44, 200, 7}},       // 200 reads -56
    {'-', {100, 200, 0}, {255, 255, 3}, {155, 255, 3}},      // argument minus stored; 311 clamps
    {'*', {255, 255, 255}, {20, 5, 3}, {0, 0, 0}},           // white reads -1: all products <= 0
    {'*', {15, 15, 15}, {20, 5, 3}, {255, 75, 225}},         // blue times the new green 75
    {'*', {15, 15, 15}, {0, 10, 3}, {0, 150, 0}},            // new green 150 reads -106
    {'*', {9, 2, 9}, {-4, 3, 1}, {0, 6, 6}},                 // stored red and blue take no part
    {'0', {0, 0, 1}, {1, 2, 3}, {0, 0, 1}},                  // not black: untouched
    {'0', {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},                  // black: filled
    {'0', {0, 0, 0}, {999, -1, 3}, {255, 0, 3}},             // the fill is clamped
    {'9', {0, 7, 0}, {1, 2, 3}, {1, 7, 3}},                  // only zero channels filled
    {'x', {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},                  // unknown mode: no change
    {'\0', {4, 5, 6}, {1, 2, 3}, {4, 5, 6}},                 // unknown mode: no change
    {'+', {1, 1, 1}, {2147483647, -2147483647, 0}, {255, 0, 1}},  // extreme arguments do not overflow
};

TEST(TexPutPixel, CombinesWithTheStoredPixelAsTheModeSays)
{
    for (const WriteCase& c : WRITE_CASES) {
        CanvasPtr canvas = MakeCanvas(0x5A);
        SetPixel(canvas.get(), 17, 3, c.stored);
        g_writeMode = c.mode;
        TexPutPixel(canvas.get(), 3 * 256 + 17, c.argument.r, c.argument.g, c.argument.b);
        EXPECT_EQ(PixelAt(canvas.get(), 17, 3), c.expected) << "mode '" << c.mode << "' on " << c.stored;
        // The neighbours in memory stay as they were.
        EXPECT_EQ(PixelAt(canvas.get(), 16, 3), (Rgb{0x5A, 0x5A, 0x5A}));
        EXPECT_EQ(PixelAt(canvas.get(), 18, 3), (Rgb{0x5A, 0x5A, 0x5A}));
    }
    g_writeMode = '=';
}

TEST(TexPutPixel, ReadsTheModeAfreshOnEveryCall)
{
    CanvasPtr canvas = MakeCanvas(10);
    g_writeMode = '+';
    TexPutPixel(canvas.get(), 0, 5, 5, 5);
    g_writeMode = '-';
    TexPutPixel(canvas.get(), 0, 100, 100, 100);
    EXPECT_EQ(PixelAt(canvas.get(), 0, 0), (Rgb{85, 85, 85}));
    g_writeMode = '=';
}

TEST(TexClampAndWrap, MapIntoTheByteRange)
{
    EXPECT_EQ(TexClamp(-1), 0);
    EXPECT_EQ(TexClamp(0), 0);
    EXPECT_EQ(TexClamp(255), 255);
    EXPECT_EQ(TexClamp(256), 255);

    const int wrapCases[][2] = {
        {-1, 255}, {-256, 0}, {256, 0}, {511, 255}, {0, 0}, {255, 255}, {-255, 1}, {300, 44},
        {-257, 255},  // below -256 still wraps modulo 256
        {-1000, 24},
    };
    for (const auto& c : wrapCases)
        EXPECT_EQ(TexWrap(c[0]), c[1]) << "TexWrap(" << c[0] << ")";
}

TEST(TexApply, PutsEverySourcePixelReadSignedThroughTheMode)
{
    CanvasPtr source = MakeCanvas(0);
    CanvasPtr destination = MakeCanvas(50);
    SetPixel(source.get(), 0, 0, {127, 128, 255});
    SetPixel(source.get(), 255, 255, {1, 2, 3});

    g_writeMode = '=';
    TexApply(destination.get(), source.get());
    EXPECT_EQ(PixelAt(destination.get(), 0, 0), (Rgb{127, 0, 0}));
    EXPECT_EQ(PixelAt(destination.get(), 255, 255), (Rgb{1, 2, 3}));
    EXPECT_EQ(PixelAt(destination.get(), 9, 9), (Rgb{0, 0, 0}));

    // In '+' the signed source subtracts: 50 + (-1) and 50 + (-128).
    CanvasPtr added = MakeCanvas(50);
    g_writeMode = '+';
    TexApply(added.get(), source.get());
    EXPECT_EQ(PixelAt(added.get(), 0, 0), (Rgb{177, 0, 49}));
    EXPECT_EQ(PixelAt(added.get(), 255, 255), (Rgb{51, 52, 53}));
    g_writeMode = '=';
}

}  // namespace
