// The portable part of the shell: the screen size, the globals the main loop
// reads and the schedule writes, and the GL set-up. The demo and the tools that
// replay it offline link the same code. Main thread only.
#pragma once
#include <cstdint>

#include "scenes/scenes.h"

// The window and the display mode are the screen the scenes draw for.
constexpr int WINDOW_WIDTH = SCENE_WIDTH;
constexpr int WINDOW_HEIGHT = SCENE_HEIGHT;

// Written by the window procedure, read by the main loop.
extern int32_t g_keys[256];  // 1 while a key is down, by virtual-key code
extern int32_t g_frameDue;   // 1 when the frame timer has ticked since the last frame
// The scene the next frame draws (1..11); set by the schedule.
extern int32_t g_scene;

// One-time GL state and the projection; the first step builds the textures.
void AppInitGL(int width, int height);
void AppResize(int width, int height);

// The start-up the demo runs before its first frame, for renders without a
// window (the capture tools, the web page's test frames): the GL state and the
// projection for the window's size, the textures and the mesh normals.
void AppStartUpWithoutWindow();
