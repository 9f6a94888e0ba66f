// What the SDL2 backend's files share: the native window is an SDL_Window.
#pragma once
#include <SDL.h>

#include "backend.h"

inline SDL_Window* SdlWindowOf(HWND hwnd)
{
    PlatWindow* w = PlatWindowFromHandle(hwnd);
    return w != nullptr ? static_cast<SDL_Window*>(w->native) : nullptr;
}
