// The animation state the scenes share and its per-frame step.
#include "scenes/scenes.h"

float g_primSize = 0.0f;
float g_spinA = 0.0f;
float g_spinB = 0.0f;
float g_angleX = 0.0f;
float g_angleY = 0.0f;
float g_angleZ = 0.0f;
// Scene 2 opens the demo with the lattice 50 units away.
int32_t g_countdown = 50;
int32_t g_scene3Ready = 0;

void SceneAdvanceAngles()
{
    g_spinA += SCENE_ANGLE_STEP;
    g_spinB += SCENE_ANGLE_STEP;
    g_angleX += SCENE_ANGLE_STEP;
    g_angleY += SCENE_ANGLE_STEP;
    g_angleZ += SCENE_ANGLE_STEP;
}
