// Application shell: window, GL context, input, main loop and the song-to-scene
// schedule. Everything here runs on the main thread.
#pragma once
#include <cstdint>

#include "winapi.h"

constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;
constexpr uintptr_t FRAME_TIMER_ID = 1;
constexpr UINT FRAME_TIMER_MS = 16;

// Written by the window procedure, read by the main loop.
extern HDC g_hdc;
extern HGLRC g_hglrc;
extern int32_t g_keys[256];  // 1 while a key is down, by virtual-key code
extern int32_t g_frameDue;   // 1 when the frame timer has ticked since the last frame
// The scene the next frame draws (1..11); set by the schedule.
extern int32_t g_scene;

HWND AppOpenWindow(HINSTANCE instance);
LRESULT CALLBACK AppWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void AppInitGL(int width, int height);
void AppResize(int width, int height);
