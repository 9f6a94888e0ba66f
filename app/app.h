// Application shell: the window, its GL context and input, on top of the
// portable part in shell.h. Everything here runs on the main thread.
#pragma once
#include <cstdint>

#include "app/shell.h"
#include "winapi.h"

constexpr uintptr_t FRAME_TIMER_ID = 1;
constexpr UINT FRAME_TIMER_MS = 16;

// Written by the window procedure, read by the main loop.
extern HDC g_hdc;
extern HGLRC g_hglrc;

HWND AppOpenWindow(HINSTANCE instance);
LRESULT CALLBACK AppWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
