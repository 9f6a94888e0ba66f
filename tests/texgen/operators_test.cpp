// The seven texture operators: their arithmetic, direction, order and edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/texgen/canvas_fixture.h"
#include "texgen/operators.h"

namespace {

class TexOperators : public ::testing::Test {
protected:
    void SetUp() override { g_writeMode = '='; }
    void TearDown() override { g_writeMode = '='; }
};

// --- TexPlasma -------------------------------------------------------------

TEST_F(TexOperators, PlasmaTablesStartAtTheirPeaksAndDriftInSinglePrecision)
{
    // With ampY 0 a pixel's value is A[column] / 2: A[0] = 32 gives 16, and
    // A[64] = 31 (the phase after 64 single-precision steps is short of 2 pi).
    CanvasPtr alongX = MakeCanvas(0);
    TexPlasma(alongX.get(), 64, 64, 32, 0, 0, 0, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(PixelAt(alongX.get(), 0, 7), (Rgb{16, 16, 16}));
    EXPECT_EQ(PixelAt(alongX.get(), 64, 7), (Rgb{15, 15, 15}));

    // B[0] = 2 * ampY: the cosine starts at its top.
    CanvasPtr alongY = MakeCanvas(0);
    TexPlasma(alongY.get(), 64, 64, 0, 32, 0, 0, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(PixelAt(alongY.get(), 9, 0), (Rgb{32, 32, 32}));
}

TEST_F(TexOperators, PlasmaColourIsASinglePrecisionProduct)
{
    // Row 0 has c = 400 / 2 = 200. 0.445f * 200 is 89 in single precision but
    // 88.99... in double; likewise 0.145f (29) and 0.645f (129).
    CanvasPtr canvas = MakeCanvas(0);
    TexPlasma(canvas.get(), 64, 64, 0, 200, 0, 0, 0.445f, 0.145f, 0.645f);
    EXPECT_EQ(PixelAt(canvas.get(), 0, 0), (Rgb{89, 29, 129}));
    EXPECT_EQ(PixelAt(canvas.get(), 255, 0), (Rgb{89, 29, 129}));
}

TEST_F(TexOperators, PlasmaOffsetsWrapTheImage)
{
    CanvasPtr plain = MakeCanvas(0);
    TexPlasma(plain.get(), 100, 37, 60, 50, 0, 0, 1.0f, 0.5f, 0.25f);
    const int offsets[][2] = {{10, -3}, {300, 255}, {-256, 1}};
    for (const auto& offset : offsets) {
        CanvasPtr shifted = MakeCanvas(0);
        TexPlasma(shifted.get(), 100, 37, 60, 50, offset[0], offset[1], 1.0f, 0.5f, 0.25f);
        for (int j = 0; j < CANVAS_SIZE; j += 5) {
            for (int i = 0; i < CANVAS_SIZE; i += 3) {
                ASSERT_EQ(PixelAt(shifted.get(), TexWrap(i + offset[0]), TexWrap(j + offset[1])),
                          PixelAt(plain.get(), i, j))
                    << "offset (" << offset[0] << ", " << offset[1] << ") at " << Point{i, j};
            }
        }
    }
}

TEST_F(TexOperators, PlasmaWritesEveryPixelOnceThroughTheMode)
{
    CanvasPtr replaced = MakeCanvas(0);
    TexPlasma(replaced.get(), 256, 256, 128, 128, 0, 0, 0.5f, 0.25f, 0.125f);
    // Added onto black, each pixel must come out as replaced: a second write
    // of any pixel would double it.
    CanvasPtr added = MakeCanvas(0);
    g_writeMode = '+';
    TexPlasma(added.get(), 256, 256, 128, 128, 0, 0, 0.5f, 0.25f, 0.125f);
    EXPECT_EQ(0, std::memcmp(replaced->bytes, added->bytes, CANVAS_BYTES));
}

TEST_F(TexOperators, PlasmaFactorsScaleAndClamp)
{
    CanvasPtr dim = MakeCanvas(99);
    TexPlasma(dim.get(), 256, 256, 128, 128, 0, 0, 0.01f, 0.01f, 0.01f);
    std::set<int> values(dim->bytes, dim->bytes + CANVAS_BYTES);
    EXPECT_EQ(values, (std::set<int>{0, 1, 2}));

    CanvasPtr bright = MakeCanvas(0);
    TexPlasma(bright.get(), 256, 256, 128, 128, 0, 0, 7.1f, 1.0f, 0.0f);
    // c = (128 + 256) / 2 = 192 at (0, 0); 7.1 * 192 clamps to 255.
    EXPECT_EQ(PixelAt(bright.get(), 0, 0), (Rgb{255, 192, 0}));
}

// --- TexWaveRows / TexWaveColumns ------------------------------------------

// The shift of rows (or columns) 0..11 with period 10, amplitude 20, phase 10.
const int WAVE_SHIFTS[12] = {0, 11, 19, 19, 11, 0, -11, -19, -19, -11, 0, 11};

TEST_F(TexOperators, WaveRowsShiftsEachRowSidewaysBySineOfTheRow)
{
    CanvasPtr canvas = MakeCanvas(0);
    FillCoordinates(canvas.get());
    TexWaveRows(canvas.get(), 10, 20, 10);
    for (int y = 0; y < 12; ++y) {
        for (int x : {0, 5, 200, 255})
            EXPECT_EQ(SourceOf(canvas.get(), x, y), (Point{TexWrap(x + WAVE_SHIFTS[y]), y})) << "row " << y;
    }
}

TEST_F(TexOperators, WavePhaseIsAFractionOfThePeriod)
{
    // Phase 5 of period 10 starts half a turn in, so the shifts run negative
    // first; an integer phase / period would start at 0 like phase 0 does.
    CanvasPtr canvas = MakeCanvas(0);
    FillCoordinates(canvas.get());
    TexWaveRows(canvas.get(), 10, 20, 5);
    const int shifts[4] = {0, -11, -19, -19};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(SourceOf(canvas.get(), 100, y), (Point{100 + shifts[y], y})) << "row " << y;
}

TEST_F(TexOperators, WaveColumnsDisplacesEachColumnAlongXOnly)
{
    CanvasPtr canvas = MakeCanvas(0);
    FillCoordinates(canvas.get());
    TexWaveColumns(canvas.get(), 10, 20, 10);
    for (int x = 0; x < 12; ++x) {
        for (int y : {0, 1, 130, 255})
            EXPECT_EQ(SourceOf(canvas.get(), x, y), (Point{TexWrap(x + WAVE_SHIFTS[x]), y})) << "column " << x;
    }
}

TEST_F(TexOperators, WavesWithNoAmplitudeOnlyApplyTheCanvasToItself)
{
    for (auto wave : {&TexWaveRows, &TexWaveColumns}) {
        CanvasPtr canvas = MakeCanvas(0);
        FillCoordinates(canvas.get());
        SetPixel(canvas.get(), 3, 4, {127, 128, 255});
        CanvasPtr before = CopyCanvas(canvas.get());
        wave(canvas.get(), 10, 0, 10);
        SetPixel(before.get(), 3, 4, {127, 0, 0});  // '=' turns 128..255 into 0
        EXPECT_EQ(0, std::memcmp(canvas->bytes, before->bytes, CANVAS_BYTES));
    }
}

// --- TexTwirl ---------------------------------------------------------------

TEST_F(TexOperators, TwirlTurnsInsideTheRadiusAndCopiesOutside)
{
    CanvasPtr canvas = MakeCanvas(0);
    FillCoordinates(canvas.get());
    TexTwirl(canvas.get(), 128, 128, 100, 0.25f);

    // At distance 10 the angle is 2 pi * 0.25 * 90^2 / 100^2 = 1.2723 rad,
    // counter-clockwise in (x, y), and the source is truncated toward zero.
    EXPECT_EQ(SourceOf(canvas.get(), 138, 128), (Point{130, 137}));
    EXPECT_EQ(SourceOf(canvas.get(), 118, 128), (Point{125, 118}));
    EXPECT_EQ(SourceOf(canvas.get(), 128, 128), (Point{128, 128}));  // the centre

    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            if (std::hypot(x - 128.0, y - 128.0) > 100.0) {
                ASSERT_EQ(SourceOf(canvas.get(), x, y), (Point{x, y}));
            }
        }
    }
}

TEST_F(TexOperators, TwirlSourcesWrapAroundTheCanvas)
{
    // Centred on a corner, the turned sources fall off the canvas and wrap.
    CanvasPtr canvas = MakeCanvas(0);
    FillCoordinates(canvas.get());
    TexTwirl(canvas.get(), 0, 0, 64, 0.25f);
    // (10, 0): angle 2 pi * 0.25 * 54^2 / 64^2 = 1.1183; source (4.38, 8.99).
    EXPECT_EQ(SourceOf(canvas.get(), 10, 0), (Point{4, 8}));
    // (0, 10): source (-8.99, 4.38) wraps to column 248 (truncation gives -8).
    EXPECT_EQ(SourceOf(canvas.get(), 0, 10), (Point{248, 4}));
}

TEST_F(TexOperators, TwirlWithNoRadiusLeavesTheImage)
{
    CanvasPtr canvas = MakeCanvas(0);
    FillCoordinates(canvas.get());
    CanvasPtr before = CopyCanvas(canvas.get());
    TexTwirl(canvas.get(), 128, 128, 0, 2.0f);
    EXPECT_EQ(0, std::memcmp(canvas->bytes, before->bytes, CANVAS_BYTES));
}

// --- TexBlur ----------------------------------------------------------------

struct PixelValue {
    int x, y, value;
};

void ExpectGrey(const TextureCanvas* canvas, std::initializer_list<PixelValue> expected)
{
    for (const PixelValue& p : expected)
        EXPECT_EQ(PixelAt(canvas, p.x, p.y), (Rgb{p.value, p.value, p.value})) << "at " << Point{p.x, p.y};
}

TEST_F(TexOperators, BlurWithNoPassesDoesNothing)
{
    for (int passes : {0, -1}) {
        CanvasPtr canvas = MakeCanvas(0);
        FillCoordinates(canvas.get());
        SetPixel(canvas.get(), 1, 1, {200, 255, 128});
        CanvasPtr before = CopyCanvas(canvas.get());
        TexBlur(canvas.get(), passes);
        EXPECT_EQ(0, std::memcmp(canvas->bytes, before->bytes, CANVAS_BYTES)) << passes << " passes";
    }
}

TEST_F(TexOperators, BlurKeepsAFlatCanvasAndBlackensWhite)
{
    CanvasPtr flat = MakeCanvas(100);
    TexBlur(flat.get(), 1);
    CanvasPtr expectedFlat = MakeCanvas(100);
    EXPECT_EQ(0, std::memcmp(flat->bytes, expectedFlat->bytes, CANVAS_BYTES));

    // White reads -1 in every neighbour, so every average is negative.
    CanvasPtr white = MakeCanvas(255);
    TexBlur(white.get(), 1);
    CanvasPtr black = MakeCanvas(0);
    EXPECT_EQ(0, std::memcmp(white->bytes, black->bytes, CANVAS_BYTES));
}

TEST_F(TexOperators, BlurWorksInPlaceInScanOrder)
{
    // One bright pixel: pixels before it in scan order see its old value,
    // pixels after it see the smoothed ones. Its own value takes no part.
    CanvasPtr canvas = MakeCanvas(0);
    SetPixel(canvas.get(), 10, 10, {64, 64, 64});
    TexBlur(canvas.get(), 1);
    ExpectGrey(canvas.get(), {
        {9, 9, 0}, {10, 9, 16}, {11, 9, 4}, {12, 9, 1}, {13, 9, 0},  // below is the old 64
        {8, 10, 0}, {9, 10, 16}, {10, 10, 8}, {11, 10, 3}, {12, 10, 1}, {13, 10, 0},
        {8, 11, 0}, {9, 11, 4}, {10, 11, 3}, {11, 11, 1}, {12, 11, 0},  // above is smoothed
        {9, 12, 1}, {10, 12, 1}, {11, 12, 0},
    });
}

TEST_F(TexOperators, BlurSmoothsRowsOneTo254ThenRowZeroThenRow255)
{
    {
        // Row 0 comes after row 1 and so sees its smoothed values; row 255
        // comes last and sees the smoothed row 0.
        CanvasPtr canvas = MakeCanvas(0);
        SetPixel(canvas.get(), 5, 2, {64, 64, 64});
        TexBlur(canvas.get(), 1);
        ExpectGrey(canvas.get(), {{5, 1, 16}, {5, 0, 4}, {6, 0, 2}, {5, 255, 1}});
    }
    {
        // Row 0 sees row 255 before this pass smooths it.
        CanvasPtr canvas = MakeCanvas(0);
        SetPixel(canvas.get(), 20, 255, {64, 64, 64});
        TexBlur(canvas.get(), 1);
        ExpectGrey(canvas.get(), {{20, 254, 16}, {20, 0, 16}, {19, 255, 16}, {20, 255, 12}});
    }
}

TEST_F(TexOperators, BlurNeighboursFollowTheLinearPixelOrder)
{
    {
        // The left neighbour of (0, 50) is (255, 49), the last pixel of the row before.
        CanvasPtr canvas = MakeCanvas(0);
        SetPixel(canvas.get(), 0, 50, {64, 64, 64});
        TexBlur(canvas.get(), 1);
        ExpectGrey(canvas.get(), {{255, 49, 16}, {0, 49, 16}, {0, 50, 8}, {255, 50, 4}});
    }
    {
        // Pixel 0 has no pixel before it; the order wraps to pixel 65535.
        CanvasPtr canvas = MakeCanvas(0);
        SetPixel(canvas.get(), 255, 255, {64, 64, 64});
        TexBlur(canvas.get(), 1);
        ExpectGrey(canvas.get(), {{0, 0, 16}});
    }
}

TEST_F(TexOperators, BlurAverageRoundsTowardMinusInfinity)
{
    // In '+' mode the average is added: neighbours summing to -3 give -1, not 0.
    CanvasPtr canvas = MakeCanvas(0);
    SetPixel(canvas.get(), 100, 100, {3, 3, 3});
    SetPixel(canvas.get(), 100, 101, {253, 253, 253});  // reads -3
    g_writeMode = '+';
    TexBlur(canvas.get(), 1);
    ExpectGrey(canvas.get(), {{100, 100, 2}});
}

// --- TexEmboss --------------------------------------------------------------

TEST_F(TexOperators, EmbossKeepsFlatAreas)
{
    CanvasPtr canvas = MakeCanvas(77);
    TexEmboss(canvas.get(), 1, 1, 10.0f);
    CanvasPtr flat = MakeCanvas(77);
    EXPECT_EQ(0, std::memcmp(canvas->bytes, flat->bytes, CANVAS_BYTES));
}

TEST_F(TexOperators, EmbossReadsTheOriginalImageAtAWrappedOffset)
{
    // Left half 10, right half 50; each pixel looks one column to its left.
    // Had it read its already-embossed neighbour, column 129 would brighten too.
    CanvasPtr canvas = MakeCanvas(0);
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const int v = x < 128 ? 10 : 50;
            SetPixel(canvas.get(), x, y, {v, v, v});
        }
    }
    TexEmboss(canvas.get(), -1, 0, 1.0f);
    ExpectGrey(canvas.get(), {{0, 3, 50}, {1, 3, 10}, {127, 3, 10}, {128, 3, 90}, {129, 3, 50}, {255, 3, 50}});

    // Rows: 20 above row 100, 30 from it on; each pixel looks one row down.
    CanvasPtr rows = MakeCanvas(0);
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const int v = y < 100 ? 20 : 30;
            SetPixel(rows.get(), x, y, {v, v, v});
        }
    }
    TexEmboss(rows.get(), 0, 1, 2.0f);
    ExpectGrey(rows.get(), {{7, 98, 20}, {7, 99, 40}, {7, 100, 30}, {7, 255, 50}});
}

TEST_F(TexOperators, EmbossIsSinglePrecisionAndClampsBeforeTheApply)
{
    // Column 10 is 156 (reads -100) on a ground of 100. At column 10,
    // |-100 - 100| * 0.645f = 129 exactly in single precision (128.99... in
    // double), plus -100 gives 29. At column 9, 100 + 129 = 229 is stored in
    // the scratch and then reads negative, so the '=' apply blackens it.
    CanvasPtr canvas = MakeCanvas(100);
    for (int y = 0; y < CANVAS_SIZE; ++y)
        SetPixel(canvas.get(), 10, y, {156, 156, 156});
    TexEmboss(canvas.get(), 1, 0, 0.645f);
    ExpectGrey(canvas.get(), {{10, 0, 29}, {9, 0, 0}, {11, 0, 100}, {10, 255, 29}});
}

// --- TexRadialLight ---------------------------------------------------------

TEST_F(TexOperators, RadialLightRampsFromCentreToRim)
{
    CanvasPtr canvas = MakeCanvas(33);
    TexRadialLight(canvas.get(), 128, 128, 80, 4.445f, 1.2f, 1.0f);
    EXPECT_EQ(PixelAt(canvas.get(), 128, 128), (Rgb{251, 254, 255}));  // k = 1
    // k = 256 at distance 80: 256 - 1137.92 truncates to -881, low 8 bits 143.
    EXPECT_EQ(PixelAt(canvas.get(), 208, 128), (Rgb{143, 205, 0}));
    EXPECT_EQ(PixelAt(canvas.get(), 128, 48), (Rgb{143, 205, 0}));
    // The distance is truncated: 80.6 still counts as 80.
    EXPECT_EQ(PixelAt(canvas.get(), 185, 185), (Rgb{143, 205, 0}));
    // Beyond the radius nothing is touched.
    EXPECT_EQ(PixelAt(canvas.get(), 209, 128), (Rgb{33, 33, 33}));
    EXPECT_EQ(PixelAt(canvas.get(), 186, 186), (Rgb{33, 33, 33}));
    EXPECT_EQ(PixelAt(canvas.get(), 0, 0), (Rgb{33, 33, 33}));

    CanvasPtr dim = MakeCanvas(0);
    TexRadialLight(dim.get(), 128, 128, 80, 0.145f, 0.145f, 0.145f);
    EXPECT_EQ(PixelAt(dim.get(), 128, 128), (Rgb{255, 255, 255}));
}

TEST_F(TexOperators, RadialLightWithNoRadiusTouchesNothing)
{
    for (int radius : {0, -5}) {
        CanvasPtr canvas = MakeCanvas(33);
        TexRadialLight(canvas.get(), 128, 128, radius, 1.0f, 1.0f, 1.0f);
        CanvasPtr untouched = MakeCanvas(33);
        EXPECT_EQ(0, std::memcmp(canvas->bytes, untouched->bytes, CANVAS_BYTES)) << "radius " << radius;
    }
}

}  // namespace
