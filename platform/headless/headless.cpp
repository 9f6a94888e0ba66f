// The headless backend: the window and GL context calls with no display,
// a virtual clock, scripted input and failure injection, for tests.
#include "headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend.h"

namespace {

HeadlessLog g_log;
// Indexed by HeadlessFailure. A set flag makes that call fail until HeadlessReset.
bool g_fail[HEADLESS_FAILURE_COUNT];
std::function<void(int)> g_passHook;
// Counts PeekMessageA calls since the last reset. It is the pass number handed to the hook.
int g_pass = 0;
// The virtual clock starts at 0 and moves only by HeadlessAdvanceMs and blocking PlatPumpEvents
// waits.
uint64_t g_nowMs = 0;
int g_nativeWindow;  // the address serves as the native window handle
// Its address is the GL context handle that wglCreateContext returns.
int g_context;

void Log(const char* call) { g_log.calls.emplace_back(call); }

}  // namespace

void HeadlessReset()
{
    // The shared queue goes first, so the window, classes and timers are gone before the log is
    // cleared.
    PlatResetQueue();
    g_log = HeadlessLog{};
    for (bool& f : g_fail) f = false;
    g_passHook = nullptr;
    g_pass = 0;
    g_nowMs = 0;
}

void HeadlessFail(HeadlessFailure which) { g_fail[which] = true; }
const HeadlessLog& HeadlessGetLog() { return g_log; }
void HeadlessSetPassHook(std::function<void(int)> hook) { g_passHook = std::move(hook); }

void HeadlessPost(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Before CreateWindowExA succeeds the target is null, so DispatchMessageA later drops the
    // message.
    PlatQueueInput(PlatMainWindow(), message, wParam, lParam);
}

void HeadlessNote(const char* what) { Log(what); }

void HeadlessAdvanceMs(uint32_t ms) { g_nowMs += ms; }

bool PlatRegisterClass(const WNDCLASSA*)
{
    Log("RegisterClassA");
    return !g_fail[HEADLESS_FAIL_REGISTER_CLASS];
}

void* PlatCreateNativeWindow(const char*, int, int)
{
    Log("CreateWindowExA");
    return g_fail[HEADLESS_FAIL_CREATE_WINDOW] ? nullptr : &g_nativeWindow;
}

void PlatShowNativeWindow(void*)
{
    Log("ShowWindow");
    g_log.windowShown = true;
}

void PlatFocusNativeWindow(void*)
{
    Log("SetFocus");
    g_log.windowFocused = true;
}

void PlatPumpEvents(uint32_t waitMs)
{
    // Input comes only from the test; a blocking wait lets the virtual clock run.
    g_nowMs += waitMs;
}

uint64_t PlatNowMs() { return g_nowMs; }

void PlatIdle() {}

void PlatTrace(const char* call)
{
    if (std::strcmp(call, "SetTimer") == 0) ++g_log.timersSet;
    Log(call);
    // One PeekMessageA is one pass of a polling loop.
    if (std::strcmp(call, "PeekMessageA") == 0) {
        // The number is taken before the increment, so the first pass is 0.
        int pass = g_pass++;
        if (g_passHook) g_passHook(pass);
    }
}

extern "C" {

HDC WINAPI GetDC(HWND hwnd)
{
    Log("GetDC");
    // Only handles of the current window are counted as taken.
    if (PlatWindowFromHandle(hwnd) == nullptr) return nullptr;
    ++g_log.dcsTaken;
    return reinterpret_cast<HDC>(hwnd);
}

int WINAPI ReleaseDC(HWND, HDC hdc)
{
    Log("ReleaseDC");
    if (hdc == nullptr) return 0;
    ++g_log.dcsReleased;
    return 1;
}

int WINAPI ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR*)
{
    Log("ChoosePixelFormat");
    // Format 1 is offered unless failure is injected. The descriptor is not examined.
    return g_fail[HEADLESS_FAIL_CHOOSE_PIXEL_FORMAT] ? 0 : 1;
}

BOOL WINAPI SetPixelFormat(HDC, int, const PIXELFORMATDESCRIPTOR*)
{
    Log("SetPixelFormat");
    return g_fail[HEADLESS_FAIL_SET_PIXEL_FORMAT] ? FALSE : TRUE;
}

HGLRC WINAPI wglCreateContext(HDC)
{
    Log("wglCreateContext");
    if (g_fail[HEADLESS_FAIL_CREATE_CONTEXT]) return nullptr;
    ++g_log.contextsCreated;
    return reinterpret_cast<HGLRC>(&g_context);
}

BOOL WINAPI wglMakeCurrent(HDC, HGLRC context)
{
    Log("wglMakeCurrent");
    // Every call is counted, including injected failures, which leave contextCurrent unchanged.
    ++g_log.makeCurrentCalls;
    if (g_fail[HEADLESS_FAIL_MAKE_CURRENT]) return FALSE;
    // A null context records that no context is current.
    g_log.contextCurrent = context != nullptr;
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context)
{
    Log("wglDeleteContext");
    if (context == nullptr) return FALSE;
    ++g_log.contextsDeleted;
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC)
{
    Log("SwapBuffers");
    ++g_log.swaps;
    return TRUE;
}

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags)
{
    Log("ChangeDisplaySettingsA");
    if (mode == nullptr)
        g_log.displayChanges.push_back({true, 0, 0, 0, flags});
    else
        g_log.displayChanges.push_back({false, mode->dmPelsWidth, mode->dmPelsHeight, mode->dmFields, flags});
    return DISP_CHANGE_SUCCESSFUL;
}

int WINAPI ShowCursor(BOOL show)
{
    Log("ShowCursor");
    // Each call moves the counter by one, so two hides after one show leave it at -1.
    g_log.cursorCount += show ? 1 : -1;
    return g_log.cursorCount;
}

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    Log("MessageBoxA");
    g_log.messageBoxes.push_back({text != nullptr ? text : "", caption != nullptr ? caption : "", type});
    // The box is recorded and always answered with IDOK.
    return IDOK;
}

}  // extern "C"
