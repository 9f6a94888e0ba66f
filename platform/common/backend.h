// What a backend (SDL2 or headless) supplies below the shared message queue.
#pragma once
#include "winapi.h"

// The one kind of window this layer makes. HWND values point at one of these.
struct PlatWindow {
    WNDPROC proc;
    int width, height;
    bool sizeSent;  // WM_SIZE goes out on the first ShowWindow, as on Windows
    void* native;   // the backend's own window object
};

PlatWindow* PlatWindowFromHandle(HWND hwnd);

// Backend hooks, called by the shared code on the main thread.
bool PlatRegisterClass(const WNDCLASSA* wc);
void* PlatCreateNativeWindow(const char* title, int width, int height);
void PlatShowNativeWindow(void* native);
void PlatFocusNativeWindow(void* native);
// Moves pending native events into the queue with PlatQueueInput; waits up to
// waitMs for one first when waitMs is non-zero.
void PlatPumpEvents(uint32_t waitMs);
uint64_t PlatNowMs();
// Called by PeekMessageA when no message waits, before it says so. A backend
// that shares its thread with a host event loop (the browser) gives the host
// its turn here, so the pass that follows draws right after it; messages that
// arrived meanwhile wait for the next pass. The others do nothing.
void PlatIdle();
// Tells the backend which queue or timer call the program made (the headless
// backend logs it; the SDL2 backend ignores it).
void PlatTrace(const char* call);

// The priority last given to a thread made by CreateThread.
int PlatThreadPriority(HANDLE thread);

// Called by backends for every input message (keys, close requests).
void PlatQueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The one window this process made, or null.
HWND PlatMainWindow();
// Forgets every window, class, timer and queued message (for test isolation).
void PlatResetQueue();
