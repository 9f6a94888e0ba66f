// SDL2 backend: the window, input as virtual-key messages, the display mode,
// the cursor and message boxes. Main thread only.
#include <cstdio>

#include "sdl_backend.h"

namespace {

int g_cursorCount = 0;  // ShowCursor's display counter: the pointer shows while it is >= 0

// Windows virtual-key codes for the keys SDL reports; digits and letters are
// their upper-case ASCII codes.
UINT VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>(key);
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>(key - SDLK_a + 'A');
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<UINT>(VK_F1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
    }
}

void QueueKey(const SDL_KeyboardEvent& e)
{
    UINT vk = VirtualKey(e.keysym.sym);
    if (vk == 0) return;
    bool down = e.type == SDL_KEYDOWN;
    // Keys pressed with Alt (and Alt itself) arrive as system keys, which the
    // window procedure leaves to DefWindowProcA.
    bool alt = (e.keysym.mod & KMOD_ALT) != 0 || vk == VK_MENU;
    UINT message = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM lParam = 1 | (static_cast<LPARAM>(e.keysym.scancode & 0xFF) << 16);
    if (alt) lParam |= LPARAM(1) << 29;
    if (e.repeat || !down) lParam |= LPARAM(1) << 30;
    if (!down) lParam |= LPARAM(1) << 31;
    PlatQueueInput(PlatMainWindow(), message, vk, lParam);
}

void Translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        QueueKey(e.key);
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) PlatQueueInput(PlatMainWindow(), WM_CLOSE, 0, 0);
        break;
    case SDL_QUIT:  // the last window closed, or the terminal's interrupt
        PlatQueueInput(PlatMainWindow(), WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

}  // namespace

bool PlatRegisterClass(const WNDCLASSA*) { return true; }

void* PlatCreateNativeWindow(const char* title, int width, int height)
{
    // Asked for before the window exists, because the window's visual carries them.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    return SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
}

void PlatShowNativeWindow(void* native) { SDL_ShowWindow(static_cast<SDL_Window*>(native)); }

void PlatFocusNativeWindow(void* native)
{
    SDL_RaiseWindow(static_cast<SDL_Window*>(native));
    SDL_SetWindowInputFocus(static_cast<SDL_Window*>(native));
}

void PlatPumpEvents(uint32_t waitMs)
{
    SDL_Event e;
    if (waitMs > 0 && SDL_WaitEventTimeout(&e, static_cast<int>(waitMs))) Translate(e);
    while (SDL_PollEvent(&e)) Translate(e);
}

uint64_t PlatNowMs() { return SDL_GetTicks64(); }

void PlatIdle() {}

void PlatTrace(const char*) {}

extern "C" {

// The 640x480 picture fills the screen at its 4:3 aspect, whatever the
// screen's size: the window goes fullscreen on the desktop's mode and
// SwapBuffers scales the picture up or down to the drawable.
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD)
{
    SDL_Window* window = SdlWindowOf(PlatMainWindow());
    if (window == nullptr) return DISP_CHANGE_FAILED;
    if (mode == nullptr) {
        if (SDL_SetWindowFullscreen(window, 0) != 0) return DISP_CHANGE_FAILED;
        PlatWindow* w = PlatWindowFromHandle(PlatMainWindow());
        SDL_SetWindowSize(window, w->width, w->height);
        return DISP_CHANGE_SUCCESSFUL;
    }
    // Fullscreen alone leaves the sizing to a window manager. Without one (a
    // bare X server) the window keeps its 640x480 while SDL reports the
    // screen's size as the drawable's, so the picture went to a corner that
    // is off a smaller screen and was cropped on a larger one. The window is
    // made the screen's size first, so both agree with or without a manager.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen) == 0) {
        SDL_SetWindowPosition(window, screen.x, screen.y);
        SDL_SetWindowSize(window, screen.w, screen.h);
    }
    return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? DISP_CHANGE_SUCCESSFUL
                                                                               : DISP_CHANGE_FAILED;
}

int WINAPI ShowCursor(BOOL show)
{
    g_cursorCount += show ? 1 : -1;
    SDL_ShowCursor(g_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_cursorCount;
}

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    std::fprintf(stderr, "%s: %s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    Uint32 flags = (type & MB_ICONERROR) != 0 ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
    return IDOK;
}

}  // extern "C"
