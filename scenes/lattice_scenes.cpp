// Scenes 1, 2 and 3: flights through the tile lattice.
#include "glapi.h"
#include "scenes/frame.h"
#include "scenes/scenes.h"

namespace {

constexpr float LATTICE_SQUARE_SIDE = 1.8f;
// Scene 3 starts further out than scene 2's initial 50.
constexpr int32_t SCENE3_START_COUNTDOWN = 70;
// Scene 3 adds the cluster for the last stretch of its approach.
constexpr int32_t SCENE3_CLUSTER_BELOW = 20;
// Scene 1's three glowing spots, left to right, low in the right half.
constexpr float SPOT_XS[3] = {6.5f, 8.0f, 9.5f};

// The lattice turned by the shared angles and pushed `distance` units away.
void PlaceLattice(float distance)
{
    g_primSize = LATTICE_SQUARE_SIDE;
    SceneRotateY(g_angleY);
    SceneRotateZ(g_angleZ);
    glTranslatef(0.4f, 0.4f, -distance);
}

void CountDown()
{
    if (g_countdown > 1) --g_countdown;
}

}  // namespace

// The lattice in a letterbox band, then spots and the cluster over the whole window.
void SceneDraw1()
{
    SceneClear();
    glViewport(0, 140, SCENE_WIDTH, 200);  // a band 200 pixels high across the middle
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);

    PlaceLattice(1.0f);
    SceneBindTexture(0);
    SceneDrawTileLattice();

    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -90.0f);
    g_primSize = 51.8f;
    SceneBindTexture(1);
    SceneDrawRect(g_primSize, g_primSize);

    SceneFullViewport();
    SceneAdditiveWithoutDepthTest();
    for (float x : SPOT_XS) {
        glLoadIdentity();
        glTranslatef(x, -4.5f, -20.0f);
        g_primSize = 0.8f;
        SceneBindTexture(3);
        SceneDrawRect(g_primSize, g_primSize);
    }
    SceneDrawCubeCluster();

    SceneOpaqueWithDepthTest();
    SceneAdvanceAngles();
}

// The opening: the lattice approaches; the title shows once it has arrived.
void SceneDraw2()
{
    CountDown();
    SceneOpenAdditiveFrame();

    PlaceLattice(static_cast<float>(g_countdown));
    SceneBindTexture(3);
    SceneDrawTileLattice();

    if (g_countdown == 1) {
        glLoadIdentity();
        glTranslatef(-0.3f, 0.0f, -3.5f);
        SceneRotateZ(180.0f);
        g_primSize = 0.8f;
        SceneBindTexture(4);
        SceneDrawRect(static_cast<float>(static_cast<double>(g_primSize) * 4.0), g_primSize);
    }

    SceneOpaqueWithDepthTest();
    SceneAdvanceAngles();
}

// The approach again from further out, turned a quarter, with the cluster at the end.
void SceneDraw3()
{
    if (g_scene3Ready == 0) {
        g_countdown = SCENE3_START_COUNTDOWN;
        g_scene3Ready = 1;
        g_angleX = 0.0f;
        g_angleY = 0.0f;
        g_angleZ = 0.0f;
    }
    CountDown();
    SceneOpenAdditiveFrame();

    SceneRotateY(-90.0f);
    PlaceLattice(static_cast<float>(g_countdown));
    SceneBindTexture(3);
    SceneDrawTileLattice();

    if (g_countdown < SCENE3_CLUSTER_BELOW) SceneDrawCubeCluster();

    SceneOpaqueWithDepthTest();
    SceneAdvanceAngles();
}
