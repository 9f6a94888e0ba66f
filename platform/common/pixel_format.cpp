// Device contexts and pixel formats as the SDL2 and web backends offer them:
// a window's device context is the window itself, and the window was made
// with what the demo asks for, so any format that draws with GL is the
// nearest match.
#include "backend.h"

namespace {

bool HasNativeWindow(HWND hwnd)
{
    const PlatWindow* w = PlatWindowFromHandle(hwnd);
    return w != nullptr && w->native != nullptr;
}

}  // namespace

extern "C" {

HDC WINAPI GetDC(HWND hwnd) { return HasNativeWindow(hwnd) ? reinterpret_cast<HDC>(hwnd) : nullptr; }

int WINAPI ReleaseDC(HWND, HDC hdc) { return hdc != nullptr ? 1 : 0; }

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd)
{
    if (!HasNativeWindow(reinterpret_cast<HWND>(hdc)) || pfd == nullptr) return 0;
    return (pfd->dwFlags & PFD_SUPPORT_OPENGL) != 0 ? 1 : 0;
}

BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*)
{
    return HasNativeWindow(reinterpret_cast<HWND>(hdc)) && format == 1;
}

}  // extern "C"
