// Scenes: shared animation state, the drawing primitives, the mesh normals and
// the eleven scene frames. Everything here runs on the main thread.
#pragma once
#include <cstdint>

// The screen the scenes draw for: a full frame's viewport.
constexpr int SCENE_WIDTH = 640;
constexpr int SCENE_HEIGHT = 480;

// Animation state shared by the scenes and reset by the shell's reset keys.
// Written by the scenes and the reset keys, read by the scenes; main thread only.
extern float g_primSize;      // size read by the primitives; set right before each use
extern float g_spinA;         // degrees: x-rotation of the cube cluster
extern float g_spinB;         // degrees: y-rotation of the cluster, z-rotation of the backdrops
extern float g_angleX;        // degrees: x-rotation of the mesh
extern float g_angleY;        // degrees: y-rotation of the lattice, the grids and the mesh
extern float g_angleZ;        // degrees: z-rotation of the lattice, the grids and the mesh
extern int32_t g_countdown;   // distance countdown of scenes 2 and 3
extern int32_t g_scene3Ready; // 0 until scene 3 has run its first-frame set-up

// The step every angle takes per drawn frame; angles are never wrapped.
constexpr float SCENE_ANGLE_STEP = 1.8f;

// Adds SCENE_ANGLE_STEP to g_spinA, g_spinB, g_angleX, g_angleY and g_angleZ.
void SceneAdvanceAngles();

// Primitives: immediate-mode geometry drawn with whatever texture, blending
// and depth state the caller has set. None sends normals.
void SceneDrawCube();
void SceneDrawCubeAt(float x, float y, float z);
void SceneDrawWireCubeAt(float x, float y, float z);
void SceneDrawRect(float halfWidth, float halfHeight);
void SceneDrawBackdrop();
void SceneDrawTileLattice();
void SceneDrawCubeGrid();
void SceneDrawWireGrid();
void SceneDrawCubeCluster();

// Computes the face normals of the embedded mesh; called once after the window opens.
void MeshComputeNormals();
// Draws the whole mesh as one batch of lit, textured triangles.
void MeshDraw();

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
