// Scenes 1, 2 and 3 under the recording GL: call sequences, the countdown
// timelines, scene 3's first-frame set-up and the cluster's entry.
#include <gtest/gtest.h>

#include <algorithm>

#include "glapi.h"
#include "scenes/scenes.h"
#include "tests/scenes/scene_fixture.h"

namespace {

using Trace = std::vector<std::string>;

// Distinct angles, so a rotation fed the wrong one shows.
void SetAngles()
{
    g_angleX = 10.0f;
    g_angleY = 20.0f;
    g_angleZ = 30.0f;
    g_spinA = 40.0f;
    g_spinB = 50.0f;
}

const Trace CLUSTER_AT_40_50 = {
    "identity", "translate 0 0 -1",   "rotate 40 x", "rotate 50 y", "+blend",  "-depth", "texture 2", "quads:24",
    "identity", "translate 0 0 -1.2", "rotate 12 x", "rotate 60 y", "quads:24",                                  //
    "identity", "translate 0 0 -1.3", "rotate 52 x", "rotate 10 y", "quads:24",
};

Trace Concat(Trace a, const Trace& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The z translation of the lattice in the frame just drawn, and whether the
// frame drew the title (a single quad with texture 4).
double LatticeDistance()
{
    return RecGlCallsNamed("glTranslatef").at(0).args[2];
}

bool DrewTitle()
{
    const Trace t = SceneTrace();
    return std::find(t.begin(), t.end(), "texture 4") != t.end();
}

bool DrewCluster()
{
    const Trace t = SceneTrace();
    return std::find(t.begin(), t.end(), "quads:24") != t.end();
}

TEST_F(SceneTest, Scene1DrawsTheBandThenSpotsAndClusterOverTheWholeWindow)
{
    SetAngles();
    SceneDraw1();
    const Trace band = {
        "clear", "viewport 0 140 640 200", "identity", "+texture",                                      //
        "rotate 20 y", "rotate 30 z", "translate 0.4 0.4 -1", "texture 0", "quads:4 x1400",             // lattice
        "identity", "translate 0 0 -90", "texture 1", "quads:4",                                        // backdrop
        "viewport 0 0 640 480", "+blend", "-depth",                                                     //
        "identity", "translate 6.5 -4.5 -20", "texture 3", "quads:4",                                   // spots
        "identity", "translate 8 -4.5 -20", "texture 3", "quads:4",                                     //
        "identity", "translate 9.5 -4.5 -20", "texture 3", "quads:4",
    };
    EXPECT_EQ(SceneTrace(), Concat(Concat(band, CLUSTER_AT_40_50), {"-blend", "+depth"}));
    // The backdrop's half-size is 51.8, the spots' 0.8.
    EXPECT_EQ(SceneBatchVertices(1400)[0], (std::vector<double>{-51.8f, 51.8f, 0.0}));
    EXPECT_EQ(SceneBatchVertices(1401)[0], (std::vector<double>{-0.8f, 0.8f, 0.0}));
    EXPECT_EQ(g_angleY, 21.8f);
    EXPECT_EQ(g_countdown, 50) << "scene 1 uses no countdown";
}

TEST_F(SceneTest, Scene2ApproachesAndShowsTheTitleAtCountdownOne)
{
    SetAngles();
    SceneDraw2();
    EXPECT_EQ(SceneTrace(), (Trace{"clear", "viewport 0 0 640 480", "identity", "+texture", "+blend", "-depth",
                                   "rotate 20 y", "rotate 30 z", "translate 0.4 0.4 -49", "texture 3",
                                   "quads:4 x1400", "-blend", "+depth"}));

    g_countdown = 2;
    RecGlReset();
    SceneDraw2();
    EXPECT_EQ(SceneTrace(), (Trace{"clear", "viewport 0 0 640 480", "identity", "+texture", "+blend", "-depth",
                                   "rotate 21.8 y", "rotate 31.8 z", "translate 0.4 0.4 -1", "texture 3",
                                   "quads:4 x1400",                                                     //
                                   "identity", "translate -0.3 0 -3.5", "rotate 180 z", "texture 4", "quads:4",
                                   "-blend", "+depth"}));
    // The title strip: half-width 3.2, half-height 0.8.
    EXPECT_EQ(SceneBatchVertices(1400)[0], (std::vector<double>{-3.2f, 0.8f, 0.0}));
    EXPECT_EQ(SceneBatchVertices(1400)[2], (std::vector<double>{3.2f, -0.8f, 0.0}));
}

TEST_F(SceneTest, Scene2CountdownTimeline)
{
    struct Step {
        int frame;  // counted from 1, from the initial countdown of 50
        double distance;
        bool title;
    };
    // clang-format off
    const Step steps[] = {
        {  1, -49, false },  // the lattice starts 49 units away
        {  2, -48, false },
        { 48,  -2, false },
        { 49,  -1, true  },  // arrived: the countdown stays at 1 and the title shows
        { 50,  -1, true  },
        { 70,  -1, true  },
    };
    // clang-format on
    int frame = 0;
    for (const Step& s : steps) {
        while (frame < s.frame) {
            RecGlReset();
            SceneDraw2();
            ++frame;
        }
        EXPECT_EQ(LatticeDistance(), s.distance) << "frame " << s.frame;
        EXPECT_EQ(DrewTitle(), s.title) << "frame " << s.frame;
    }

    // Key '3' sends the lattice back and hides the title until the count is down again.
    g_countdown = 70;
    RecGlReset();
    SceneDraw2();
    EXPECT_EQ(LatticeDistance(), -69.0);
    EXPECT_FALSE(DrewTitle());
    // Keys '4' and '6' set 3: the title is back on the second frame.
    g_countdown = 3;
    RecGlReset();
    SceneDraw2();
    EXPECT_FALSE(DrewTitle());
    RecGlReset();
    SceneDraw2();
    EXPECT_TRUE(DrewTitle());
}

TEST_F(SceneTest, Scene3StartsAfreshOnItsFirstFrame)
{
    SetAngles();
    g_countdown = 1;
    SceneDraw3();
    // The angles are zeroed before the lattice uses them; the count starts from 70.
    EXPECT_EQ(SceneTrace(), (Trace{"clear", "viewport 0 0 640 480", "identity", "+texture", "+blend", "-depth",
                                   "rotate -90 y", "rotate 0 y", "rotate 0 z", "translate 0.4 0.4 -69",
                                   "texture 3", "quads:4 x1400", "-blend", "+depth"}));
    EXPECT_EQ(g_scene3Ready, 1);
    EXPECT_EQ(g_countdown, 69);
    EXPECT_EQ(g_angleX, 1.8f);
    EXPECT_EQ(g_spinA, 41.8f) << "the spins are not reset";

    // Later frames keep counting and turning.
    RecGlReset();
    SceneDraw3();
    EXPECT_EQ(g_countdown, 68);
    EXPECT_EQ(RecGlCallsNamed("glRotatef").at(1).args[0], 1.8f);
}

TEST_F(SceneTest, Scene3AddsTheClusterFromFrame51)
{
    struct Step {
        int frame;
        bool cluster;
    };
    // clang-format off
    const Step steps[] = {
        {  1, false },
        { 50, false },  // countdown 20
        { 51, true  },  // countdown 19
        { 69, true  },  // countdown 1
        { 80, true  },  // stays at 1
    };
    // clang-format on
    int frame = 0;
    for (const Step& s : steps) {
        while (frame < s.frame) {
            RecGlReset();
            SceneDraw3();
            ++frame;
        }
        EXPECT_EQ(DrewCluster(), s.cluster) << "frame " << s.frame;
    }
    EXPECT_EQ(LatticeDistance(), -1.0);

    // Frame 81's calls in full: the cluster sits between the lattice and the
    // switches going back.
    g_spinA = 40.0f;
    g_spinB = 50.0f;
    g_angleY = 20.0f;
    g_angleZ = 30.0f;
    RecGlReset();
    SceneDraw3();
    const Trace lattice = {"clear", "viewport 0 0 640 480", "identity", "+texture", "+blend", "-depth",
                           "rotate -90 y", "rotate 20 y", "rotate 30 z", "translate 0.4 0.4 -1",
                           "texture 3", "quads:4 x1400"};
    EXPECT_EQ(SceneTrace(), Concat(Concat(lattice, CLUSTER_AT_40_50), {"-blend", "+depth"}));
}

}  // namespace
