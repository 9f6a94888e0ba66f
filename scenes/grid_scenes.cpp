// Scenes 4, 5, 6 and 10: the cube grid seen from inside, and from outside in scene 5.
#include "glapi.h"
#include "scenes/frame.h"
#include "scenes/scenes.h"

namespace {

void InsideGrid(int texture)
{
    SceneGridAroundEye(texture);
    SceneOpaqueWithDepthTest();
    SceneAdvanceAngles();
}

// Both of scene 5's grids stand on their side and turn with the shared angles.
void TurnGrid()
{
    SceneRotateZ(-90.0f);
    SceneRotateY(-90.0f);
    SceneRotateY(g_angleY);
    SceneRotateZ(g_angleZ);
}

}  // namespace

// The grid turns about the eye, which sits inside it: the translation comes
// after the rotations.
void SceneGridAroundEye(int texture)
{
    SceneOpenAdditiveFrame();

    SceneRotateY(-90.0f);
    SceneRotateY(g_angleY);
    SceneRotateZ(g_angleZ);
    glTranslatef(0.4f, 0.4f, -1.0f);
    SceneBindTexture(texture);
    SceneDrawCubeGrid();
}

void SceneDraw4() { InsideGrid(2); }

void SceneDraw6() { InsideGrid(3); }

void SceneDraw10() { InsideGrid(8); }

// The grid from outside on a light background, a wire grid around the viewer
// and two panels at the right.
void SceneDraw5()
{
    glClearColor(0.5f, 0.4f, 0.5f, 1.0f);
    SceneOpenAdditiveFrame();

    glTranslatef(-1.4f, 0.2f, -45.0f);
    TurnGrid();
    SceneBindTexture(5);
    SceneDrawCubeGrid();

    // Opaque white lines in the current colour, depth-tested against each other.
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    SceneOpaqueWithDepthTest();
    TurnGrid();
    glTranslatef(0.4f, 0.4f, -2.0f);
    SceneDrawWireGrid();

    glEnable(GL_TEXTURE_2D);
    glLoadIdentity();
    glTranslatef(17.3f, -17.2f, -39.5f);
    SceneRotateZ(180.0f);
    g_primSize = 5.8f;
    SceneBindTexture(7);
    SceneDrawRect(g_primSize, static_cast<float>(static_cast<double>(g_primSize) * 7.5));

    SceneAdditiveWithoutDepthTest();
    glLoadIdentity();
    glTranslatef(17.3f, -0.2f, -39.5f);
    SceneRotateZ(180.0f);
    g_primSize = 5.8f;
    SceneBindTexture(6);
    SceneDrawRect(g_primSize, static_cast<float>(static_cast<double>(g_primSize) * 1.5));

    SceneOpaqueWithDepthTest();
    SceneAdvanceAngles();
    // The lighter background belongs to this scene's frames only.
    glClearColor(0.2f, 0.0f, 0.2f, 1.0f);
}
