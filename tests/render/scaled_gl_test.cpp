// The scaled GL's arithmetic: the demo's viewports on larger drawables, edge
// by edge, and the demo's own size passed through unchanged.
#include <gtest/gtest.h>

#include <climits>

#include "scaled_gl.h"

namespace {

constexpr ScaledGlScale SAME = {640, 480, 640, 480};
constexpr ScaledGlScale CAPTURE = {640, 480, 1440, 1080};  // 2.25 times
constexpr ScaledGlScale DOUBLE = {640, 480, 1280, 960};

struct ViewportCase {
    const char* name;
    ScaledGlScale scale;
    ScaledGlRect logical, actual;
};

// clang-format off
const ViewportCase VIEWPORTS[] = {
    // The demo's three viewports.
    { "full",             CAPTURE, {   0,   0, 640, 480 }, {    0,    0, 1440, 1080 } },
    { "band",             CAPTURE, {   0, 140, 640, 200 }, {    0,  315, 1440,  450 } },
    { "band_doubled",     DOUBLE,  {   0, 140, 640, 200 }, {    0,  280, 1280,  400 } },
    // Edges between actual pixels go to the nearest one, halves up: 2.25 -> 2,
    // 4.5 -> 5, so the second of two neighbours is a pixel wider.
    { "first_pixel",      CAPTURE, {   0,   0,   1,   1 }, {    0,    0,    2,    2 } },
    { "second_pixel",     CAPTURE, {   1,   1,   1,   1 }, {    2,    2,    3,    3 } },
    { "last_pixel",       CAPTURE, { 639, 479,   1,   1 }, { 1438, 1078,    2,    2 } },
    // Left of and below the origin the halves go up too: -4.5 -> -4.
    { "below_origin",     CAPTURE, {  -2,  -1,   4,   2 }, {   -4,   -2,    9,    4 } },
    // A negative size stays as given, for the GL to refuse.
    { "negative_size",    CAPTURE, {  10,  10,  -5,  -1 }, {   23,   23,   -5,   -1 } },
    // Far edges are held at the largest int instead of overflowing.
    { "largest",          CAPTURE, { INT_MAX, 0, INT_MAX, 1 }, { INT_MAX, 0, INT_MAX, 2 } },
};
// clang-format on

class ScaledGlViewport : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(ScaledGlViewport, EdgesGoToTheNearestPixel)
{
    const ViewportCase& c = GetParam();
    const ScaledGlRect r = ScaledGlMapViewport(c.scale, c.logical);
    EXPECT_EQ(r.x, c.actual.x);
    EXPECT_EQ(r.y, c.actual.y);
    EXPECT_EQ(r.width, c.actual.width);
    EXPECT_EQ(r.height, c.actual.height);
}

INSTANTIATE_TEST_SUITE_P(Demo, ScaledGlViewport, ::testing::ValuesIn(VIEWPORTS),
                         [](const ::testing::TestParamInfo<ViewportCase>& info) { return info.param.name; });

}  // namespace

TEST(ScaledGl, TheDemosOwnSizePassesEveryViewportUnchanged)
{
    const int values[] = {INT_MIN, -100001, -641, -1, 0, 1, 2, 139, 140, 200, 479, 480, 639, 640, 100001, INT_MAX};
    for (int a : values)
        for (int b : values) {
            const ScaledGlRect r = ScaledGlMapViewport(SAME, {a, b, b, a});
            ASSERT_EQ(r.x, a);
            ASSERT_EQ(r.y, b);
            ASSERT_EQ(r.width, b) << a << " " << b;
            ASSERT_EQ(r.height, a) << a << " " << b;
        }
}

TEST(ScaledGl, NeighbouringViewportsTileTheDrawable)
{
    // One-pixel columns and rows across the screen meet without gaps or
    // overlaps and fill the drawable exactly.
    for (const ScaledGlScale& s : {CAPTURE, DOUBLE, ScaledGlScale{640, 480, 648, 486}}) {
        int right = 0, top = 0;
        for (int x = 0; x < 640; ++x) {
            const ScaledGlRect r = ScaledGlMapViewport(s, {x, 0, 1, 1});
            ASSERT_EQ(r.x, right) << "column " << x;
            right += r.width;
        }
        for (int y = 0; y < 480; ++y) {
            const ScaledGlRect r = ScaledGlMapViewport(s, {0, y, 1, 1});
            ASSERT_EQ(r.y, top) << "row " << y;
            top += r.height;
        }
        EXPECT_EQ(right, s.actualWidth);
        EXPECT_EQ(top, s.actualHeight);
    }
}

TEST(ScaledGl, LinesWidenWithThePicture)
{
    // width in, scale, width out
    EXPECT_EQ(ScaledGlMapLineWidth(SAME, 1.0f), 1.0f);        // the demo's size: unchanged,
    EXPECT_EQ(ScaledGlMapLineWidth(SAME, 0.3f), 0.3f);        // to the bit
    EXPECT_EQ(ScaledGlMapLineWidth(CAPTURE, 1.0f), 2.25f);    // a logical pixel wide
    EXPECT_EQ(ScaledGlMapLineWidth(DOUBLE, 3.0f), 6.0f);
    // A drawable stretched one way only: the smaller scale.
    EXPECT_EQ(ScaledGlMapLineWidth(ScaledGlScale{640, 480, 1280, 480}, 1.0f), 1.0f);
}
