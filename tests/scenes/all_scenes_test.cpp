// What every scene frame shares: it clears first, uses only the immediate-mode
// calls, never switches lighting, advances the angles once and puts the
// standing state back.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "glapi.h"
#include "scenes/scenes.h"
#include "tests/scenes/scene_fixture.h"

namespace {

struct SceneCase {
    int number;
    void (*draw)();
    int meshDraws;
};

// clang-format off
const SceneCase SCENES[] = {
    {  1, SceneDraw1,  0 }, {  2, SceneDraw2, 0 }, { 3, SceneDraw3, 0 }, { 4, SceneDraw4, 0 },
    {  5, SceneDraw5,  0 }, {  6, SceneDraw6, 0 }, { 7, SceneDraw7, 2 }, { 8, SceneDraw8, 2 },
    {  9, SceneDraw9,  1 }, { 10, SceneDraw10, 0 }, { 11, SceneDraw11, 0 },
};
// clang-format on

const std::set<std::string> ALLOWED = {"glClear",     "glClearColor", "glViewport",    "glLoadIdentity",
                                       "glEnable",    "glDisable",    "glTranslatef",  "glRotatef",
                                       "glBindTexture", "glBegin",    "glEnd",         "glVertex3f",
                                       "glTexCoord2f", "glNormal3f"};

TEST_F(SceneTest, EveryFrameKeepsTheCommonPattern)
{
    MeshComputeNormals();
    for (const SceneCase& scene : SCENES) {
        SCOPED_TRACE("scene " + std::to_string(scene.number));
        SceneTestReset();
        g_angleX = g_angleY = g_angleZ = 90.0f;
        g_spinA = g_spinB = 45.0f;
        scene.draw();

        const auto& calls = RecGlCalls();
        ASSERT_FALSE(calls.empty());
        const bool ownColour = scene.number == 5 || scene.number == 11;
        EXPECT_STREQ(calls[ownColour ? 1 : 0].name, "glClear");
        for (const RecGlCall& c : calls) {
            EXPECT_TRUE(ALLOWED.count(c.name)) << c.name;
            if (std::strcmp(c.name, "glEnable") == 0 || std::strcmp(c.name, "glDisable") == 0) {
                EXPECT_NE(c.args[0], GL_LIGHTING) << "lighting belongs to the schedule";
            }
        }
        EXPECT_EQ(RecGlCallsNamed("glNormal3f").size(), size_t(scene.meshDraws) * 2592u);

        const RecGlState& state = RecGlGetState();
        EXPECT_FALSE(state.enabled.count(GL_BLEND));
        EXPECT_TRUE(state.enabled.count(GL_DEPTH_TEST));
        EXPECT_TRUE(state.enabled.count(GL_TEXTURE_2D));
        EXPECT_EQ(state.viewport[0], 0);
        EXPECT_EQ(state.viewport[1], 0);
        EXPECT_EQ(state.viewport[2], 640);
        EXPECT_EQ(state.viewport[3], 480);
        EXPECT_EQ(state.clearColor[0], 0.2f);
        EXPECT_EQ(state.clearColor[2], 0.2f);

        const float angle = scene.number == 3 ? 1.8f : 91.8f;  // scene 3 zeroes them first
        EXPECT_EQ(g_angleX, angle);
        EXPECT_EQ(g_angleY, angle);
        EXPECT_EQ(g_angleZ, angle);
        EXPECT_EQ(g_spinA, 46.8f);
        EXPECT_EQ(g_spinB, 46.8f);
    }
}

}  // namespace
