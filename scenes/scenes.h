// Scenes: shared animation state, the mesh normals and the eleven scene frames.
// Everything here runs on the main thread.
#pragma once
#include <cstdint>

// Animation state shared by the scenes and reset by the shell's reset keys.
extern float g_primSize;
extern float g_spinA;
extern float g_spinB;
extern float g_angleX;
extern float g_angleY;
extern float g_angleZ;
extern int32_t g_countdown;
extern int32_t g_scene3Ready;

// Computes the face normals of the embedded mesh; called once after the window opens.
void MeshComputeNormals();

// Each draws one complete frame of its scene.
void SceneDraw1();
void SceneDraw2();
void SceneDraw3();
void SceneDraw4();
void SceneDraw5();
void SceneDraw6();
void SceneDraw7();
void SceneDraw8();
void SceneDraw9();
void SceneDraw10();
void SceneDraw11();
