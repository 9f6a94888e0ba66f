// Scenes 4, 5, 6 and 10 under the recording GL.
#include <gtest/gtest.h>

#include "glapi.h"
#include "scenes/scenes.h"
#include "tests/scenes/scene_fixture.h"

namespace {

using Trace = std::vector<std::string>;

TEST_F(SceneTest, InsideGridScenesDifferOnlyInTheirTexture)
{
    struct Case {
        void (*draw)();
        const char* texture;
    };
    const Case cases[] = {{SceneDraw4, "texture 2"}, {SceneDraw6, "texture 3"}, {SceneDraw10, "texture 8"}};
    for (const Case& c : cases) {
        SceneTestReset();
        g_angleY = 20.0f;
        g_angleZ = 30.0f;
        c.draw();
        // Rotations before the translation: the grid turns about the eye.
        EXPECT_EQ(SceneTrace(), (Trace{"clear", "viewport 0 0 640 480", "identity", "+texture", "+blend", "-depth",
                                       "rotate -90 y", "rotate 20 y", "rotate 30 z", "translate 0.4 0.4 -1",
                                       c.texture, "quads:24 x64", "-blend", "+depth"}))
            << c.texture;
        EXPECT_EQ(g_angleZ, 31.8f);
    }
}

TEST_F(SceneTest, Scene5DrawsGridWiresAndPanelsOnItsOwnBackground)
{
    g_angleY = 20.0f;
    g_angleZ = 30.0f;
    SceneDraw5();
    EXPECT_EQ(SceneTrace(),
              (Trace{
                  "clearColor 0.5 0.4 0.5 1", "clear", "viewport 0 0 640 480", "identity", "+texture", "+blend",
                  "-depth",                                                                              //
                  "translate -1.4 0.2 -45", "rotate -90 z", "rotate -90 y", "rotate 20 y", "rotate 30 z",  // grid
                  "texture 5", "quads:24 x64",                                                           //
                  "identity", "-texture", "-blend", "+depth",                                            // wires
                  "rotate -90 z", "rotate -90 y", "rotate 20 y", "rotate 30 z", "translate 0.4 0.4 -2",  //
                  "lines:24 x64",                                                                        //
                  "+texture", "identity", "translate 17.3 -17.2 -39.5", "rotate 180 z", "texture 7",     // tall panel
                  "quads:4",                                                                             //
                  "+blend", "-depth", "identity", "translate 17.3 -0.2 -39.5", "rotate 180 z", "texture 6",  // overlay
                  "quads:4",                                                                             //
                  "-blend", "+depth", "clearColor 0.2 0 0.2 1",
              }));
    // Panel half-sizes 5.8 by 43.5 and 5.8 by 8.7, the products taken in double.
    EXPECT_EQ(SceneBatchVertices(128)[0], (std::vector<double>{-5.8f, float(double(5.8f) * 7.5), 0.0}));
    EXPECT_EQ(SceneBatchVertices(129)[0], (std::vector<double>{-5.8f, float(double(5.8f) * 1.5), 0.0}));
    const RecGlState& state = RecGlGetState();
    EXPECT_EQ(state.clearColor[0], 0.2f);
    EXPECT_EQ(state.clearColor[1], 0.0f);
    EXPECT_EQ(state.clearColor[2], 0.2f);
    EXPECT_EQ(state.clearColor[3], 1.0f);
    EXPECT_EQ(g_primSize, 5.8f);
}

}  // namespace
