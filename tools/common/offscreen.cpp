// The offscreen GL context behind the headless frames, through SDL2's
// offscreen video driver, which draws into an EGL pbuffer with Mesa.
#include "tools/common/offscreen.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "app/shell.h"
#include "glapi.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

}  // namespace

bool FrameOpenContext(std::string& error)
{
    // Pinned: the same backend on every machine, with or without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("no offscreen video driver: ") + SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    // Eight bits a channel, so frames read back the same on every machine.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    g_window = SDL_CreateWindow("talus.mire", 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (g_window == nullptr) {
        error = std::string("no GL drawable: ") + SDL_GetError();
        SDL_Quit();
        return false;
    }
    g_context = SDL_GL_CreateContext(g_window);
    if (g_context == nullptr) {
        error = std::string("no GL context: ") + SDL_GetError();
        FrameCloseContext();
        return false;
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(g_window, &width, &height);
    if (width != WINDOW_WIDTH || height != WINDOW_HEIGHT) {
        error = "the GL drawable is " + std::to_string(width) + "x" + std::to_string(height) + ", not " + std::to_string(WINDOW_WIDTH) + "x" + std::to_string(WINDOW_HEIGHT);
        FrameCloseContext();
        return false;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        error = "the GL context does not answer";
        FrameCloseContext();
        return false;
    }
    return true;
}

void FrameCloseContext()
{
    if (g_context != nullptr) SDL_GL_DeleteContext(g_context);
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    g_context = nullptr;
    g_window = nullptr;
    SDL_Quit();
}

void FrameSwap() { SDL_GL_SwapWindow(g_window); }

FrameImage FrameRead()
{
    FrameImage image;
    image.width = WINDOW_WIDTH;
    image.height = WINDOW_HEIGHT;
    image.rgb.resize(static_cast<size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT * 3);
    std::vector<uint8_t> bottomUp(image.rgb.size());
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(WINDOW_WIDTH) * 3;
    for (int y = 0; y < WINDOW_HEIGHT; ++y)
        std::memcpy(&image.rgb[y * row], &bottomUp[(WINDOW_HEIGHT - 1 - y) * row], row);
    return image;
}
