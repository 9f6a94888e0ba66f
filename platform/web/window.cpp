// Web backend: the canvas as the window, keys as virtual-key messages, the
// browser's turn at every idle pass of the main loop, fullscreen for the
// display switch, the cursor and message boxes.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <vector>

#include "web_backend.h"

namespace {

struct PendingKey {
    UINT vk;
    bool down;
    bool repeat;
};

// Filled by the browser's key events between two turns, handed to the queue
// in order by PlatPumpEvents, so the queue is only ever touched by the demo's code.
std::vector<PendingKey> g_pendingKeys;
// Keys whose press went into the queue since the main loop last read g_keys,
// which it does after every idle pass (PlatIdle).
bool g_pressedSinceIdle[256];
int g_cursorCount = 0;
int g_canvasMarker;  // its address stands for the native window: the page has one canvas

// DOM key codes are the Windows virtual-key codes for the keys the demo reads
// (digits, letters, Escape, F1..F12, arrows, Enter, Space). The browser keeps
// every key too: F is the page's fullscreen key, and its own shortcuts work.
EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*)
{
    UINT vk = e->keyCode;
    if (vk != 0 && vk <= 0xFF) g_pendingKeys.push_back({vk, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat != 0});
    return EM_FALSE;
}

// Resolves at the browser's next animation frame, so one pass of the main
// loop that finds no message runs per displayed frame.
EM_JS(void, WebWaitForAnimationFrame, (), {
    Asyncify.handleSleep(function(wakeUp) { requestAnimationFrame(function() { wakeUp(); }); });
});

EM_JS(void, WebSetFullscreen, (int on), {
    if (Module.talusSetFullscreen) Module.talusSetFullscreen(on != 0);
});

EM_JS(void, WebSetCursorHidden, (int hidden), {
    var canvas = Module.canvas || document.getElementById('canvas');
    if (canvas) canvas.style.cursor = hidden ? 'none' : 'default';
});

EM_JS(void, WebShowMessage, (const char* caption, const char* text), {
    var message = UTF8ToString(caption) + ': ' + UTF8ToString(text);
    console.error(message);
    if (Module.talusShowMessage) Module.talusShowMessage(message);
});

}  // namespace

bool PlatRegisterClass(const WNDCLASSA*)
{
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, OnKey);
    return true;
}

void* PlatCreateNativeWindow(const char*, int, int) { return &g_canvasMarker; }

void PlatShowNativeWindow(void*) {}

void PlatFocusNativeWindow(void*) {}

// The main loop handles every waiting message before it reads g_keys, so a
// press and its release that arrived within one frame would both be handled
// before it looked, and a tap of Escape shorter than a frame would be lost.
// A release of a key pressed since the last idle pass therefore waits, with
// every key event after it, until the loop has read g_keys once more.
void PlatPumpEvents(uint32_t)
{
    size_t handed = 0;
    for (; handed < g_pendingKeys.size(); ++handed) {
        const PendingKey& k = g_pendingKeys[handed];
        if (!k.down && g_pressedSinceIdle[k.vk]) break;
        if (k.down) g_pressedSinceIdle[k.vk] = true;
        LPARAM lParam = 1;
        if (k.repeat || !k.down) lParam |= LPARAM(1) << 30;
        if (!k.down) lParam |= LPARAM(1) << 31;
        PlatQueueInput(PlatMainWindow(), k.down ? WM_KEYDOWN : WM_KEYUP, k.vk, lParam);
    }
    g_pendingKeys.erase(g_pendingKeys.begin(), g_pendingKeys.begin() + static_cast<std::ptrdiff_t>(handed));
}

uint64_t PlatNowMs() { return static_cast<uint64_t>(emscripten_get_now()); }

// The loop's idle pass: the sound fiber takes its due cycle, then the browser
// gets the thread until its next animation frame (it shows the last frame,
// delivers input and plays audio meanwhile).
void PlatIdle()
{
    std::fill(std::begin(g_pressedSinceIdle), std::end(g_pressedSinceIdle), false);
    WebRunDueThreads();
    WebWaitForAnimationFrame();
}

void PlatTrace(const char*) {}

// A press and release of one key from the page itself: the browser leaving
// fullscreen on its own while the demo runs is the visitor's Escape.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPressKey(int vk)
{
    if (vk <= 0 || vk > 0xFF) return;
    g_pendingKeys.push_back({static_cast<UINT>(vk), true, false});
    g_pendingKeys.push_back({static_cast<UINT>(vk), false, false});
}

extern "C" {

// The display switch becomes the page's fullscreen, where the browser allows
// it; the canvas keeps drawing 640x480 and the page scales it at 4:3.
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD)
{
    WebSetFullscreen(mode != nullptr ? 1 : 0);
    return DISP_CHANGE_SUCCESSFUL;
}

int WINAPI ShowCursor(BOOL show)
{
    g_cursorCount += show ? 1 : -1;
    WebSetCursorHidden(g_cursorCount < 0 ? 1 : 0);
    return g_cursorCount;
}

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    WebShowMessage(caption != nullptr ? caption : "", text != nullptr ? text : "");
    return IDOK;
}

}  // extern "C"
