// The offscreen GL context behind the headless frames, through SDL2's
// offscreen video driver, which draws into an EGL pbuffer with Mesa.
#include "tools/common/offscreen.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "app/shell.h"
#include "glapi.h"
#include "scaled_gl.h"

namespace {

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
FrameSize g_size;  // of the open context

}  // namespace

bool FrameOpenContext(const FrameSize& size, std::string& error)
{
    const std::string wanted = FrameSizeText(size);
    // Pinned: the same backend on every machine, with or without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // SDL would take SIGINT and SIGTERM wherever they still have the default
    // action and turn them into quit events that no tool reads: a tool that
    // catches them has done so already, and one that does not must still die
    // of them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
    g_window = SDL_CreateWindow("talus.mire", 0, 0, size.width, size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (g_window == nullptr) {
        error = "no GL drawable of " + wanted + ": " + SDL_GetError();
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
    if (width != size.width || height != size.height) {
        error = "the GL drawable is " + FrameSizeText(FrameSize{width, height}) + ", not " + wanted;
        FrameCloseContext();
        return false;
    }
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        error = "the GL context does not answer";
        FrameCloseContext();
        return false;
    }
    // A drawable can be larger than the GL draws into at once.
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    if (size.width > most[0] || size.height > most[1]) {
        error = "the GL draws at most " + FrameSizeText(FrameSize{most[0], most[1]}) + ", not " + wanted;
        FrameCloseContext();
        return false;
    }
    if (!ScaledGlSetScale({WINDOW_WIDTH, WINDOW_HEIGHT, size.width, size.height})) {
        error = "the system's GL has no glViewport or glLineWidth";
        FrameCloseContext();
        return false;
    }
    g_size = size;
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

bool FrameCanSkipPixels()
{
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(GL_RASTERIZER_DISCARD);
    const bool ok = glGetError() == GL_NO_ERROR;
    glDisable(GL_RASTERIZER_DISCARD);
    return ok;
}

FrameImage FrameRead()
{
    const int width = g_size.width, height = g_size.height;
    FrameImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    std::vector<uint8_t> bottomUp(image.rgb.size());
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    const size_t row = static_cast<size_t>(width) * 3;
    for (size_t y = 0; y < static_cast<size_t>(height); ++y)
        std::memcpy(&image.rgb[y * row], &bottomUp[(height - 1 - y) * row], row);
    return image;
}
