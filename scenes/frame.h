// The steps every scene frame is made of: binding a texture, clearing, the
// full viewport and the rotations about the axes. Main thread only.
#pragma once
#include "glapi.h"
#include "scenes/scenes.h"
#include "texgen/texgen.h"

inline void SceneBindTexture(int k) { glBindTexture(GL_TEXTURE_2D, g_textureIds[k]); }

// Clearing ignores the viewport, so scene 1's band frame clears the whole window.
inline void SceneClear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }

inline void SceneFullViewport() { glViewport(0, 0, SCENE_WIDTH, SCENE_HEIGHT); }

inline void SceneRotateX(float degrees) { glRotatef(degrees, 1.0f, 0.0f, 0.0f); }
inline void SceneRotateY(float degrees) { glRotatef(degrees, 0.0f, 1.0f, 0.0f); }
inline void SceneRotateZ(float degrees) { glRotatef(degrees, 0.0f, 0.0f, 1.0f); }

// Back to the standing switches between scenes: blending off, depth testing on.
inline void SceneOpaqueWithDepthTest()
{
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// Additive drawing that covers whatever is below, in draw order.
inline void SceneAdditiveWithoutDepthTest()
{
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

// The opening of the additive scenes 2, 3, 4, 6, 9 and 10: a cleared full
// frame from the identity, textured, blending on and depth testing off.
inline void SceneOpenAdditiveFrame()
{
    SceneClear();
    SceneFullViewport();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    SceneAdditiveWithoutDepthTest();
}

// The opening of scenes 4, 6, 9 and 10: a cleared frame and the cube grid in
// texture k, drawn additively around the eye (grid_scenes.cpp).
void SceneGridAroundEye(int texture);
