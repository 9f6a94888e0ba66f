// Scenes 7, 8, 9 and 11: the turning mesh before backdrops or inside the grid, and the closing logo.
#include "glapi.h"
#include "scenes/frame.h"
#include "scenes/scenes.h"

namespace {

// The mesh stood upright `distance` units away and turned by the shared
// angles, forwards (sign +1) or backwards (sign -1).
void PoseMesh(float distance, float sign)
{
    glTranslatef(0.0f, 0.0f, distance);
    SceneRotateX(-90.0f);
    SceneRotateX(sign * g_angleX);
    SceneRotateY(sign * g_angleY);
    SceneRotateZ(sign * g_angleZ);
}

// The larger copy of the mesh, added over what is drawn, in texture 2.
void AdditiveMesh()
{
    glLoadIdentity();
    SceneAdditiveWithoutDepthTest();
    glEnable(GL_TEXTURE_2D);
    PoseMesh(-2.4f, 1.0f);
    SceneBindTexture(2);
    MeshDraw();
}

// Two counter-rotating backdrops, a solid mesh and a larger additive copy.
// The viewport is the full one every earlier scene leaves behind.
void BackdropsAndMeshes(float solidDistance, float solidSign)
{
    SceneClear();
    glLoadIdentity();

    glTranslatef(0.0f, 0.0f, -20.0f);
    SceneRotateZ(-g_spinB);
    SceneBindTexture(0);
    SceneDrawBackdrop();

    SceneAdditiveWithoutDepthTest();
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -20.0f);
    SceneRotateZ(g_spinB);
    SceneBindTexture(0);
    SceneDrawBackdrop();

    glLoadIdentity();
    SceneOpaqueWithDepthTest();
    glEnable(GL_TEXTURE_2D);
    PoseMesh(solidDistance, solidSign);
    SceneBindTexture(5);
    MeshDraw();

    AdditiveMesh();
    SceneOpaqueWithDepthTest();
    SceneAdvanceAngles();
}

}  // namespace

void SceneDraw7() { BackdropsAndMeshes(-6.4f, 1.0f); }

// The solid mesh comes as close as the additive copy and turns the other way.
void SceneDraw8() { BackdropsAndMeshes(-2.4f, -1.0f); }

void SceneDraw9()
{
    // Scene 3, which follows, then starts its approach afresh.
    g_scene3Ready = 0;
    SceneGridAroundEye(2);
    AdditiveMesh();
    SceneOpaqueWithDepthTest();
    SceneAdvanceAngles();
}

// The logo on black; its size is fixed and g_primSize is left alone.
void SceneDraw11()
{
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    SceneClear();
    SceneFullViewport();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    SceneOpaqueWithDepthTest();

    glLoadIdentity();
    glTranslatef(-0.3f, 0.0f, -7.5f);
    SceneRotateZ(180.0f);
    SceneBindTexture(9);
    SceneDrawRect(1.8f, 1.8f);

    // Black belongs to this scene's frames only.
    glClearColor(0.2f, 0.0f, 0.2f, 1.0f);
    SceneAdvanceAngles();
}
