// Window classes, the one window, the message queue and timers: the Win32
// semantics the main loop relies on, shared by the SDL2 and headless backends.
#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backend.h"

namespace {

// A registered class: the name CreateWindowExA looks up and the window procedure every message for
// its window goes to.
struct WindowClass {
    std::string name;
    WNDPROC proc;
};

// One SetTimer entry. dueMs is on the PlatNowMs clock and is moved forward each time its WM_TIMER
// is removed from the queue.
struct Timer {
    HWND hwnd;
    uintptr_t id;
    uint32_t periodMs;
    uint64_t dueMs;
};

// Classes in registration order. RegisterClassA derives each atom from a class's position in this
// list.
std::vector<WindowClass> g_classes;
PlatWindow* g_window = nullptr;
std::deque<MSG> g_posted;  // posted and input messages, in arrival order
std::vector<Timer> g_timers;
// The quit request is kept apart from g_posted so that WM_QUIT is handed out only after every
// posted message. A second PostQuitMessage overwrites the code rather than adding another quit.
bool g_quitPosted = false;
int g_quitCode = 0;

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = static_cast<DWORD>(PlatNowMs());
    return m;
}

// Windows hands out posted and input messages first, then the quit message,
// then a timer message once its period has passed; timer messages never pile
// up, so a slow consumer sees at most one per timer.
bool NextMessage(MSG* out, bool remove)
{
    if (!g_posted.empty()) {
        *out = g_posted.front();
        if (remove) g_posted.pop_front();
        return true;
    }
    if (g_quitPosted) {
        *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0);
        if (remove) g_quitPosted = false;
        return true;
    }
    uint64_t now = PlatNowMs();
    for (Timer& t : g_timers) {
        if (now >= t.dueMs) {
            *out = MakeMsg(t.hwnd, WM_TIMER, t.id, 0);
            if (remove) t.dueMs = now + t.periodMs;
            return true;
        }
    }
    return false;
}

uint32_t MsUntilNextTimer()
{
    uint64_t now = PlatNowMs();
    // With no timers the wait is capped at 100 ms. Any timer that is already due forces 0. For
    // example, at now 1000 with timers due at 1030 and 1250, the result is 30.
    uint64_t best = 100;
    for (const Timer& t : g_timers) best = t.dueMs <= now ? 0 : std::min(best, t.dueMs - now);
    return static_cast<uint32_t>(best);
}

}  // namespace

PlatWindow* PlatWindowFromHandle(HWND hwnd)
{
    // The handle is the PlatWindow pointer itself. Only the current window is accepted, so a
    // handle from before PlatResetQueue or a failed creation gives null instead of being
    // dereferenced.
    PlatWindow* w = reinterpret_cast<PlatWindow*>(hwnd);
    return w != nullptr && w == g_window ? w : nullptr;
}

HWND PlatMainWindow() { return reinterpret_cast<HWND>(g_window); }

// Unlike PostMessageA, no handle check is made here. The message joins posted ones in arrival
// order.
void PlatQueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_posted.push_back(MakeMsg(hwnd, message, wParam, lParam));
}

// Frees the window and forgets classes, messages, timers and any pending quit.
void PlatResetQueue()
{
    g_classes.clear();
    delete g_window;
    g_window = nullptr;
    g_posted.clear();
    g_timers.clear();
    g_quitPosted = false;
    g_quitCode = 0;
}

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc)
{
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
    // The backend is asked before the duplicate check, so it sees every registration attempt,
    // including repeats that fail here.
    if (!PlatRegisterClass(wc)) return 0;
    for (const WindowClass& c : g_classes)
        if (c.name == wc->lpszClassName) return 0;  // already registered
    g_classes.push_back({wc->lpszClassName, wc->lpfnWndProc});
    // The atom is nonzero and follows the list size: the first class gets 0xC001, the second
    // 0xC002.
    return static_cast<ATOM>(0xC000 + g_classes.size());
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD, int, int, int width, int height,
                            HWND, HMENU, HINSTANCE, LPVOID)
{
    const WindowClass* cls = nullptr;
    for (const WindowClass& c : g_classes)
        if (className != nullptr && c.name == className) cls = &c;
    // Duplicate names are refused at registration, so at most one class matches. A second window
    // fails even if its class exists.
    if (cls == nullptr || g_window != nullptr) return nullptr;  // one window per process
    void* native = PlatCreateNativeWindow(windowName != nullptr ? windowName : "", width, height);
    if (native == nullptr) return nullptr;
    // sizeSent starts false, so the first ShowWindow delivers WM_SIZE.
    g_window = new PlatWindow{cls->proc, width, height, false, native};
    HWND hwnd = reinterpret_cast<HWND>(g_window);
    // The creation handler runs inside this call, as on Windows, where a
    // handler that answers -1 refuses the window.
    if (cls->proc(hwnd, WM_CREATE, 0, 0) == -1) {
        // Clearing g_window lets a later CreateWindowExA try again.
        delete g_window;
        g_window = nullptr;
        return nullptr;
    }
    return hwnd;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) { return reinterpret_cast<HCURSOR>(1); }

BOOL WINAPI ShowWindow(HWND hwnd, int)
{
    PlatWindow* w = PlatWindowFromHandle(hwnd);
    if (w == nullptr) return FALSE;
    PlatShowNativeWindow(w->native);
    if (!w->sizeSent) {
        w->sizeSent = true;
        // WM_SIZE is sent once, with the creation size packed width low and height high. A 640 by
        // 480 window gives lParam (480 << 16) | 640.
        w->proc(hwnd, WM_SIZE, 0, MAKELPARAM(w->width, w->height));
    }
    return FALSE;  // the window was hidden before
}

// Nothing is painted. The call only reports whether the handle names the window.
BOOL WINAPI UpdateWindow(HWND hwnd) { return PlatWindowFromHandle(hwnd) != nullptr; }

HWND WINAPI SetFocus(HWND hwnd)
{
    PlatWindow* w = PlatWindowFromHandle(hwnd);
    if (w != nullptr) PlatFocusNativeWindow(w->native);
    return nullptr;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect)
{
    PlatWindow* w = PlatWindowFromHandle(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, w->width, w->height};
    return TRUE;
}

uintptr_t WINAPI SetTimer(HWND hwnd, uintptr_t id, UINT elapseMs, TIMERPROC)
{
    PlatTrace("SetTimer");
    if (PlatWindowFromHandle(hwnd) == nullptr) return 0;
    // An elapse of 1 ms becomes 10. A timer already set for the same window and id is restarted
    // with the new period rather than added twice. The first firing comes one period after this
    // call.
    uint32_t period = elapseMs < 10 ? 10 : elapseMs;  // Windows' floor for timer periods
    for (Timer& t : g_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.periodMs = period;
            t.dueMs = PlatNowMs() + period;
            return id;
        }
    }
    g_timers.push_back({hwnd, id, period, PlatNowMs() + period});
    return id;
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT removeFlags)
{
    PlatTrace("PeekMessageA");
    // Backend events are gathered before the queue is read, and the headless hook has already run
    // inside PlatTrace. The filter arguments are ignored. PlatIdle runs only when nothing is
    // waiting.
    PlatPumpEvents(0);
    MSG m;
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    if (!NextMessage(&m, remove)) {
        PlatIdle();
        return FALSE;
    }
    if (msg != nullptr) *msg = m;
    return TRUE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND, UINT, UINT)
{
    MSG m;
    PlatPumpEvents(0);
    while (!NextMessage(&m, true)) PlatPumpEvents(MsUntilNextTimer() + 1);
    if (msg != nullptr) *msg = m;
    // The quit message is removed like any other, and only it yields FALSE.
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    // Nothing is queued. The result only tells whether the message was a key-down.
    return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN);
}

LRESULT WINAPI DispatchMessageA(const MSG* msg)
{
    if (msg == nullptr) return 0;
    PlatWindow* w = PlatWindowFromHandle(msg->hwnd);
    // Messages with a null handle, such as WM_QUIT or PostMessageA with no window, reach no
    // procedure and give 0.
    if (w == nullptr) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlatWindow* w = PlatWindowFromHandle(hwnd);
    if (w == nullptr) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null handle is accepted and queued with no window. Any other handle must be the current
    // window.
    if (hwnd != nullptr && PlatWindowFromHandle(hwnd) == nullptr) return FALSE;
    g_posted.push_back(MakeMsg(hwnd, message, wParam, lParam));
    return TRUE;
}

void WINAPI PostQuitMessage(int exitCode)
{
    PlatTrace("PostQuitMessage");
    g_quitPosted = true;
    g_quitCode = exitCode;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        // Alt+F4 asks the window to close, as the system menu does on Windows.
        if (wParam == VK_F4) SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        SendMessageA(hwnd, WM_DESTROY, 0, 0);
        return 0;
    default:
        return 0;
    }
}

}  // extern "C"
