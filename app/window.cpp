// The demo window: class registration, creation, display switch, and the
// window procedure with its creation and close handlers.
#include <cstring>

#include "app/app.h"

HDC g_hdc = nullptr;
HGLRC g_hglrc = nullptr;

namespace {

const char* const WINDOW_CLASS = "OpenGL WinClass";
const char* const WINDOW_TITLE = "talus.mire";

// RGBA, 16-bit colour, 16-bit depth, double-buffered; handed to both
// ChoosePixelFormat and SetPixelFormat.
const PIXELFORMATDESCRIPTOR PIXEL_FORMAT = {
    40,                                                        // nSize
    1,                                                         // nVersion
    PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER,  // dwFlags (0x25)
    PFD_TYPE_RGBA,                                             // iPixelType
    16,                                                        // cColorBits
    0, 0, 0, 0, 0, 0,                                          // colour bits and shifts
    0, 0,                                                      // alpha
    0, 0, 0, 0, 0,                                             // accumulation
    16,                                                        // cDepthBits
    0,                                                         // cStencilBits
    0,                                                         // cAuxBuffers
    PFD_MAIN_PLANE,                                            // iLayerType
    0,                                                         // bReserved
    0, 0, 0,                                                   // layer, visible, damage masks
};

void ShowError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
}

// A failure here leaves the window standing: the quit message it posts ends
// the main loop before the first frame.
LRESULT CreationFailed(const char* text)
{
    ShowError(text);
    PostQuitMessage(0);
    return 0;
}

LRESULT OnCreate(HWND hwnd)
{
    g_hdc = GetDC(hwnd);
    int format = ChoosePixelFormat(g_hdc, &PIXEL_FORMAT);
    if (format == 0) return CreationFailed("Can't Find A Suitable PixelFormat.");
    if (!SetPixelFormat(g_hdc, format, &PIXEL_FORMAT)) return CreationFailed("Can't Set The PixelFormat.");
    g_hglrc = wglCreateContext(g_hdc);
    if (g_hglrc == nullptr) return CreationFailed("Can't Create A GL Rendering Context.");
    if (!wglMakeCurrent(g_hdc, g_hglrc)) return CreationFailed("Can't activate GLRC.");
    RECT client;
    GetClientRect(hwnd, &client);
    SetTimer(hwnd, FRAME_TIMER_ID, FRAME_TIMER_MS, nullptr);
    AppInitGL(client.right, client.bottom);
    return 0;
}

LRESULT OnClose(HWND hwnd)
{
    ChangeDisplaySettingsA(nullptr, 0);
    wglMakeCurrent(g_hdc, nullptr);
    wglDeleteContext(g_hglrc);
    ReleaseDC(hwnd, g_hdc);
    PostQuitMessage(0);
    return 0;
}

}  // namespace

LRESULT CALLBACK AppWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(hwnd);
    case WM_DESTROY:
    case WM_CLOSE:  // handled here, so the window itself is never destroyed
        return OnClose(hwnd);
    case WM_SIZE:
        AppResize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_KEYDOWN:
        g_keys[wParam & 0xFF] = 1;
        return 0;
    case WM_KEYUP:
        g_keys[wParam & 0xFF] = 0;
        return 0;
    case WM_TIMER:
        g_frameDue = 1;
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

HWND AppOpenWindow(HINSTANCE instance)
{
    WNDCLASSA wc;
    std::memset(&wc, 0, sizeof wc);
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = AppWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WINDOW_CLASS;
    if (RegisterClassA(&wc) == 0) {
        ShowError("Failed To Register The Window Class.");
        return nullptr;
    }

    HWND hwnd = CreateWindowExA(0, WINDOW_CLASS, WINDOW_TITLE, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                WINDOW_WIDTH, WINDOW_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) {
        ShowError("Window Creation Error.");
        return nullptr;
    }

    // Colour depth and refresh rate stay as they are; a failed switch leaves
    // the window at the desktop's top-left corner.
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = WINDOW_WIDTH;
    mode.dmPelsHeight = WINDOW_HEIGHT;
    ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);

    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetFocus(hwnd);
    wglMakeCurrent(g_hdc, g_hglrc);
    return hwnd;
}
