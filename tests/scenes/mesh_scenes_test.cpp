// Scenes 7, 8, 9 and 11 under the recording GL, and the current normal the
// mesh leaves to the geometry drawn after it.
#include <gtest/gtest.h>

#include "glapi.h"
#include "scenes/mesh.h"
#include "scenes/scenes.h"
#include "tests/scenes/scene_fixture.h"

namespace {

using Trace = std::vector<std::string>;

class MeshSceneTest : public SceneTest {
protected:
    // Normals are computed before the base set-up so that g_normals is filled before any scene
    // draws the mesh. The angles are then pinned so that they appear in the traces as "rotate 10
    // x", "rotate 20 y" and "rotate 30 z", with g_spinB as ±50 in the backdrop rotations.
    void SetUp() override
    {
        MeshComputeNormals();
        SceneTest::SetUp();
        g_angleX = 10.0f;
        g_angleY = 20.0f;
        g_angleZ = 30.0f;
        g_spinB = 50.0f;
    }
};

// Builds the trace shared by scenes 7 and 8, which differ only in the solid mesh's pose. The trace
// runs: an opaque backdrop, an additive one turned the other way with depth off, the solid mesh
// with texture 5, then an additive copy at a fixed pose with texture 2. It ends by turning
// blending off and depth on again. Each mesh draw is 2592 corners, which is 864 faces × 3.
Trace BackdropsAndMeshes(const Trace& solidPose)
{
    Trace t = {
        "clear", "identity",                                                                //
        "translate 0 0 -20", "rotate -50 z", "texture 0", "quads:4",                        // opaque backdrop
        "+blend", "-depth", "identity", "translate 0 0 -20", "rotate 50 z", "texture 0", "quads:4",  // additive
        "identity", "-blend", "+depth", "+texture",                                         // solid mesh
    };
    // The pose goes between "+texture" and "texture 5", before the solid mesh is drawn.
    t.insert(t.end(), solidPose.begin(), solidPose.end());
    const Trace rest = {
        "texture 5", "triangles:2592",                                                      //
        "identity", "+blend", "-depth", "+texture",                                         // additive mesh
        "translate 0 0 -2.4", "rotate -90 x", "rotate 10 x", "rotate 20 y", "rotate 30 z", "texture 2",
        "triangles:2592",                                                                   //
        "-blend", "+depth",
    };
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

TEST_F(MeshSceneTest, Scene7PutsTheSolidMeshFurtherBack)
{
    SceneDraw7();
    EXPECT_EQ(SceneTrace(), BackdropsAndMeshes({"translate 0 0 -6.4", "rotate -90 x", "rotate 10 x", "rotate 20 y",
                                                "rotate 30 z"}));
    // The backdrops were turned by the value 50 before it advanced, so one draw of scene 7 moves
    // g_spinB by 1.8.
    EXPECT_EQ(g_spinB, 51.8f);
}

TEST_F(MeshSceneTest, Scene8TurnsTheSolidMeshBackwardsUpClose)
{
    SceneDraw8();
    // Only the solid mesh's angles are negated here; the additive copy in the shared trace keeps
    // the positive ones.
    EXPECT_EQ(SceneTrace(), BackdropsAndMeshes({"translate 0 0 -2.4", "rotate -90 x", "rotate -10 x",
                                                "rotate -20 y", "rotate -30 z"}));
}

TEST_F(MeshSceneTest, Scenes7And8LeaveViewportBlendingAndDepthAsFound)
{
    for (void (*draw)() : {SceneDraw7, SceneDraw8}) {
        SceneTestReset();
        // The starting viewport is set with recording off, so the check below sees only what the
        // draw itself issues. Any glViewport call from the scene would then fail the test.
        RecGlSetRecording(false);
        glViewport(0, 0, 640, 480);
        RecGlSetRecording(true);
        draw();
        EXPECT_TRUE(RecGlCallsNamed("glViewport").empty());
        const RecGlState& state = RecGlGetState();
        EXPECT_EQ(state.viewport[2], 640);
        EXPECT_EQ(state.viewport[3], 480);
        EXPECT_FALSE(state.enabled.count(GL_BLEND));
        EXPECT_TRUE(state.enabled.count(GL_DEPTH_TEST));
    }
}

TEST_F(MeshSceneTest, Scene9DrawsTheMeshInsideTheGridAndRearmsScene3)
{
    // Scene 9 must clear this flag. The grid is 64 batches of 24 quad vertices with texture 2,
    // followed only by the additive mesh.
    g_scene3Ready = 1;
    SceneDraw9();
    EXPECT_EQ(g_scene3Ready, 0);
    EXPECT_EQ(SceneTrace(), (Trace{"clear", "viewport 0 0 640 480", "identity", "+texture", "+blend", "-depth",
                                   "rotate -90 y", "rotate 20 y", "rotate 30 z", "translate 0.4 0.4 -1",
                                   "texture 2", "quads:24 x64",                                             //
                                   "identity", "+blend", "-depth", "+texture",                              //
                                   "translate 0 0 -2.4", "rotate -90 x", "rotate 10 x", "rotate 20 y",
                                   "rotate 30 z", "texture 2", "triangles:2592", "-blend", "+depth"}));
    // Scene 3 after it starts from 70 again, whatever the count was.
    g_countdown = 5;
    // Clearing the recording keeps scene 9's calls out of scene 3's trace. Scene 3 restarts its
    // count at 70 and one draw takes it to 69, whatever value it had before.
    RecGlReset();
    SceneDraw3();
    EXPECT_EQ(g_countdown, 69);
}

TEST_F(MeshSceneTest, Scene11ShowsTheLogoOnBlackAndRestoresTheClearColour)
{
    g_primSize = 0.77f;
    SceneDraw11();
    EXPECT_EQ(SceneTrace(), (Trace{"clearColor 0 0 0 1", "clear", "viewport 0 0 640 480", "identity", "+texture",
                                   "-blend", "+depth", "identity", "translate -0.3 0 -7.5", "rotate 180 z",
                                   "texture 9", "quads:4", "clearColor 0.2 0 0.2 1"}));
    // The logo's first corner stays at (-1.8, 1.8, 0) even with g_primSize set to 0.77.
    EXPECT_EQ(SceneBatchVertices(0)[0], (std::vector<double>{-1.8f, 1.8f, 0.0}));
    EXPECT_EQ(g_primSize, 0.77f) << "the logo's size is fixed";
    // Scene 11 advances the X angle by 1.8, from the fixture's 10.
    EXPECT_EQ(g_angleX, 11.8f);
}

TEST_F(MeshSceneTest, TheMeshsLastNormalLightsTheGeometryAfterIt)
{
    // The library starts with (0, 0, 1); scene 8 leaves the normal of the
    // last face's corner 2, which scene 6's grid, sending none, is lit with.
    const MeshNormal& last = g_normals[MESH_FACES.back().normalSlot[2]];
    // This check keeps the test meaningful: if the last normal were (0, 0, 1), it could not be
    // told apart from the library's starting value.
    ASSERT_NE(last.z, 1.0f);
    EXPECT_EQ(RecGlGetState().normal[2], 1.0f);
    SceneDraw8();
    const size_t normalsSent = RecGlCallsNamed("glNormal3f").size();
    // Scene 8 draws the mesh twice, solid and additive, with one glNormal3f per corner of 2592.
    EXPECT_EQ(normalsSent, 2u * 2592u);
    SceneDraw6();
    EXPECT_EQ(RecGlCallsNamed("glNormal3f").size(), normalsSent);
    const RecGlState& state = RecGlGetState();
    EXPECT_EQ(state.normal[0], last.x);
    EXPECT_EQ(state.normal[1], last.y);
    EXPECT_EQ(state.normal[2], last.z);
}

}  // namespace
