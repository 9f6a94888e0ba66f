// The shared primitives under the recording GL: the cube table, the wire cube,
// the rectangle, the lattice, the grids, the cluster and the angle step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "glapi.h"
#include "scenes/scenes.h"
#include "tests/scenes/scene_fixture.h"

namespace {

struct CornerRow {
    float s, t;
    int x, y, z;  // signs of the position
};

// The cube's vertex order: four corners per face, the texture coordinate and
// the sign of each position coordinate.
// clang-format off
const CornerRow CUBE[24] = {
    { 0, 0,  -1, -1, +1 }, { 1, 0,  +1, -1, +1 }, { 1, 1,  +1, +1, +1 }, { 0, 1,  -1, +1, +1 },  // front
    { 1, 0,  -1, -1, -1 }, { 1, 1,  -1, +1, -1 }, { 0, 1,  +1, +1, -1 }, { 0, 0,  +1, -1, -1 },  // back
    { 0, 1,  -1, +1, -1 }, { 0, 0,  -1, +1, +1 }, { 1, 0,  +1, +1, +1 }, { 1, 1,  +1, +1, -1 },  // top
    { 1, 1,  -1, -1, -1 }, { 0, 1,  +1, -1, -1 }, { 0, 0,  +1, -1, +1 }, { 1, 0,  -1, -1, +1 },  // bottom
    { 1, 0,  +1, -1, -1 }, { 1, 1,  +1, +1, -1 }, { 0, 1,  +1, +1, +1 }, { 0, 0,  +1, -1, +1 },  // right
    { 0, 0,  -1, -1, -1 }, { 1, 0,  -1, -1, +1 }, { 1, 1,  -1, +1, +1 }, { 0, 1,  -1, +1, -1 },  // left
};
// clang-format on

// Checks a cube drawn with half-size s about (cx, cy, cz): one GL_QUADS batch
// of the 24 table rows, each a texture coordinate then a vertex.
void ExpectCube(const std::vector<RecGlCall>& calls, size_t at, float s, float cx, float cy, float cz)
{
    ASSERT_GE(calls.size(), at + 50);
    EXPECT_STREQ(calls[at].name, "glBegin");
    EXPECT_EQ(calls[at].args[0], GL_QUADS);
    for (int i = 0; i < 24; ++i) {
        const RecGlCall& tc = calls[at + 1 + 2 * i];
        const RecGlCall& v = calls[at + 2 + 2 * i];
        SCOPED_TRACE("cube row " + std::to_string(i + 1));
        ASSERT_STREQ(tc.name, "glTexCoord2f");
        ASSERT_STREQ(v.name, "glVertex3f");
        EXPECT_EQ(tc.args[0], CUBE[i].s);
        EXPECT_EQ(tc.args[1], CUBE[i].t);
        EXPECT_EQ(v.args[0], CUBE[i].x > 0 ? cx + s : cx - s);
        EXPECT_EQ(v.args[1], CUBE[i].y > 0 ? cy + s : cy - s);
        EXPECT_EQ(v.args[2], CUBE[i].z > 0 ? cz + s : cz - s);
    }
    EXPECT_STREQ(calls[at + 49].name, "glEnd");
}

TEST_F(SceneTest, CubeDrawsTheTableAboutTheOrigin)
{
    g_primSize = 0.17f;
    SceneDrawCube();
    const auto& calls = RecGlCalls();
    ASSERT_EQ(calls.size(), 50u);
    ExpectCube(calls, 0, 0.17f, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(RecGlCallsNamed("glNormal3f").empty());
}

TEST_F(SceneTest, CubeAtOffsetsEveryCornerByTheCentre)
{
    // 0.1 is not exact in float: the sums must be the float sums of centre and size.
    g_primSize = 0.1f;
    SceneDrawCubeAt(-8.0f, 4.0f, 0.3f);
    SceneDrawCubeAt(1e6f, -2.5f, 7.0f);
    const auto& calls = RecGlCalls();
    ASSERT_EQ(calls.size(), 100u);
    ExpectCube(calls, 0, 0.1f, -8.0f, 4.0f, 0.3f);
    ExpectCube(calls, 50, 0.1f, 1e6f, -2.5f, 7.0f);
}

TEST_F(SceneTest, WireCubeJoinsConsecutiveCornersOfTheFaceList)
{
    g_primSize = 2.0f;
    SceneDrawWireCubeAt(10.0f, 20.0f, 30.0f);
    ASSERT_EQ(RecGlCalls().front().args[0], GL_LINES);
    EXPECT_TRUE(RecGlCallsNamed("glTexCoord2f").empty());
    const auto vertices = RecGlCallsNamed("glVertex3f");
    ASSERT_EQ(vertices.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(vertices[i].args[0], 10.0 + 2.0 * CUBE[i].x) << "corner " << i + 1;
        EXPECT_EQ(vertices[i].args[1], 20.0 + 2.0 * CUBE[i].y) << "corner " << i + 1;
        EXPECT_EQ(vertices[i].args[2], 30.0 + 2.0 * CUBE[i].z) << "corner " << i + 1;
    }
    // Segment k joins corners 2k+1 and 2k+2; as unordered corner pairs, three
    // coincide with others and three cube edges are never drawn.
    std::array<std::set<std::array<int, 3>>, 12> segments;
    for (int k = 0; k < 12; ++k)
        for (int e = 0; e < 2; ++e)
            segments[k].insert({CUBE[2 * k + e].x, CUBE[2 * k + e].y, CUBE[2 * k + e].z});
    EXPECT_EQ(segments[0], segments[7]);   // 1-2 and 15-16
    EXPECT_EQ(segments[3], segments[8]);   // 7-8 and 17-18
    EXPECT_EQ(segments[4], segments[11]);  // 9-10 and 23-24
    std::set<std::set<std::array<int, 3>>> distinct(segments.begin(), segments.end());
    EXPECT_EQ(distinct.size(), 9u);
}

TEST_F(SceneTest, RectangleAndBackdropCorners)
{
    SceneDrawRect(3.2f, 0.8f);
    SceneDrawBackdrop();
    struct Expected {
        double s, t, x, y, z;
    };
    // clang-format off
    const Expected corners[8] = {
        { 1, 0,  -3.2f,  0.8f,   0 }, { 1, 1,  -3.2f, -0.8f,   0 },  // rectangle
        { 0, 1,   3.2f, -0.8f,   0 }, { 0, 0,   3.2f,  0.8f,   0 },
        { 1, 0,  -65,   -65,   -65 }, { 1, 1,  -65,    65,   -65 },  // backdrop
        { 0, 1,   65,    65,   -65 }, { 0, 0,   65,   -65,   -65 },
    };
    // clang-format on
    const auto texCoords = RecGlCallsNamed("glTexCoord2f");
    const auto vertices = RecGlCallsNamed("glVertex3f");
    ASSERT_EQ(vertices.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(texCoords[i].args[0], corners[i].s) << i;
        EXPECT_EQ(texCoords[i].args[1], corners[i].t) << i;
        EXPECT_EQ(vertices[i].args[0], corners[i].x) << i;
        EXPECT_EQ(vertices[i].args[1], corners[i].y) << i;
        EXPECT_EQ(vertices[i].args[2], corners[i].z) << i;
    }
    EXPECT_EQ(SceneTrace(), (std::vector<std::string>{"quads:4 x2"}));
}

TEST_F(SceneTest, LatticeIsFourteenHundredSquaresInLoopOrder)
{
    g_primSize = 1.8f;
    SceneDrawTileLattice();
    EXPECT_EQ(SceneTrace(), (std::vector<std::string>{"quads:4 x1400"}));
    // z outermost, then x, then y innermost; each square's corners in the
    // order (x, y), (x + s, y), (x + s, y + s), (x, y + s).
    const auto vertices = RecGlCallsNamed("glVertex3f");
    const auto texCoords = RecGlCallsNamed("glTexCoord2f");
    ASSERT_EQ(vertices.size(), 5600u);
    const float s = 1.8f;
    size_t i = 0;
    for (int z = -28; z <= 24; z += 4)
        for (int x = -20; x <= 16; x += 4)
            for (int y = -20; y <= 16; y += 4) {
                const double xs[4] = {double(x), double(float(x) + s), double(float(x) + s), double(x)};
                const double ys[4] = {double(y), double(y), double(float(y) + s), double(float(y) + s)};
                const double ss[4] = {1, 1, 0, 0}, ts[4] = {0, 1, 1, 0};
                for (int k = 0; k < 4; ++k, ++i) {
                    ASSERT_EQ(vertices[i].args[0], xs[k]) << "square " << i / 4;
                    ASSERT_EQ(vertices[i].args[1], ys[k]) << "square " << i / 4;
                    ASSERT_EQ(vertices[i].args[2], double(z)) << "square " << i / 4;
                    ASSERT_EQ(texCoords[i].args[0], ss[k]);
                    ASSERT_EQ(texCoords[i].args[1], ts[k]);
                }
            }
}

TEST_F(SceneTest, GridsAreSixtyFourCubesOfHalfSizeFour)
{
    g_primSize = 0.5f;
    SceneDrawCubeGrid();
    EXPECT_EQ(g_primSize, 4.0f);
    EXPECT_EQ(SceneTrace(), (std::vector<std::string>{"quads:24 x64"}));
    const auto calls = RecGlCalls();
    int cube = 0;
    for (int z = -8; z <= 4; z += 4)
        for (int x = -8; x <= 4; x += 4)
            for (int y = -8; y <= 4; y += 4) {
                SCOPED_TRACE("cube " + std::to_string(cube));
                ExpectCube(calls, 50 * cube, 4.0f, float(x), float(y), float(z));
                ++cube;
            }

    SceneTestReset();
    SceneDrawWireGrid();
    EXPECT_EQ(g_primSize, 4.0f);
    EXPECT_EQ(SceneTrace(), (std::vector<std::string>{"lines:24 x64"}));
    // The 64th wire cube is centred at (4, 4, 4): its first corner is (0, 0, 8).
    EXPECT_EQ(SceneBatchVertices(63)[0], (std::vector<double>{0.0, 0.0, 8.0}));
    EXPECT_EQ(SceneBatchVertices(1)[0], (std::vector<double>{-12.0, -8.0, -4.0}));
}

TEST_F(SceneTest, ClusterPlacesThreeCubesFromTheIdentity)
{
    // Three steps in: float products with 0.3 and 1.3 differ from the double ones.
    g_spinA = 5.4f;
    g_spinB = 5.4f;
    SceneDrawCubeCluster();
    const auto rotations = RecGlCallsNamed("glRotatef");
    ASSERT_EQ(rotations.size(), 6u);
    const double a = 5.4f, b = 5.4f;
    const double expected[6] = {5.4f, 5.4f, float(a * 0.3), float(b * 1.2), float(a * 1.3), float(b * 0.2)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rotations[i].args[0], expected[i]) << "rotation " << i;
    ASSERT_NE(expected[2], double(5.4f * 0.3f));

    EXPECT_EQ(SceneTrace(), (std::vector<std::string>{
                                "identity", "translate 0 0 -1", "rotate 5.4 x", "rotate 5.4 y",  //
                                "+blend", "-depth", "texture 2", "quads:24",                     //
                                "identity", "translate 0 0 -1.2", "rotate 1.62 x", "rotate 6.48 y", "quads:24",
                                "identity", "translate 0 0 -1.3", "rotate 7.02 x", "rotate 1.08 y", "quads:24"}));
    // Half-sizes 0.2, 0.17 and 0.14: the first corner of each cube is (-s, -s, s).
    const float sizes[3] = {0.2f, 0.17f, 0.14f};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SceneBatchVertices(i)[0][2], double(sizes[i])) << "cube " << i;
    EXPECT_EQ(g_primSize, 0.14f);
    EXPECT_TRUE(RecGlGetState().enabled.count(GL_BLEND));
    EXPECT_FALSE(RecGlGetState().enabled.count(GL_DEPTH_TEST));
}

TEST_F(SceneTest, AnglesAdvanceBySingleStepsWithoutWrapping)
{
    for (int frames : {1, 200, 1000}) {
        SceneTestReset();
        float expected = 0.0f;  // the single-precision sum of the steps
        for (int i = 0; i < frames; ++i) {
            SceneAdvanceAngles();
            expected += 1.8f;
        }
        for (float angle : {g_spinA, g_spinB, g_angleX, g_angleY, g_angleZ})
            EXPECT_EQ(angle, expected) << frames << " frames";
        EXPECT_NEAR(g_angleY, 1.8 * frames, 0.01 * frames) << "no wrap to 360";
    }
    EXPECT_TRUE(RecGlCalls().empty());
}

}  // namespace
