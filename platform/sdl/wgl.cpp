// SDL2 backend: GL contexts. The picture is
// drawn into a 640x480 off-screen framebuffer and scaled into the window at
// SwapBuffers, so it fills a fullscreen window of any size at its own aspect.
#include "glapi.h"
#include "sdl_backend.h"

namespace {

constexpr GLenum FB_FRAMEBUFFER = 0x8D40;
constexpr GLenum FB_READ_FRAMEBUFFER = 0x8CA8;
constexpr GLenum FB_DRAW_FRAMEBUFFER = 0x8CA9;
constexpr GLenum FB_RENDERBUFFER = 0x8D41;
constexpr GLenum FB_COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum FB_DEPTH_ATTACHMENT = 0x8D00;
constexpr GLenum FB_RGBA8 = 0x8058;
constexpr GLenum FB_DEPTH_COMPONENT24 = 0x81A6;
constexpr GLenum FB_COMPLETE = 0x8CD5;

typedef void(APIENTRY* GenFn)(GLsizei, GLuint*);
typedef void(APIENTRY* BindFn)(GLenum, GLuint);
typedef void(APIENTRY* StorageFn)(GLenum, GLenum, GLsizei, GLsizei);
typedef void(APIENTRY* AttachFn)(GLenum, GLenum, GLenum, GLuint);
typedef GLenum(APIENTRY* StatusFn)(GLenum);
typedef void(APIENTRY* BlitFn)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);

struct Framebuffer {
    GenFn genFramebuffers, genRenderbuffers;
    BindFn bindFramebuffer, bindRenderbuffer;
    StorageFn renderbufferStorage;
    AttachFn framebufferRenderbuffer;
    StatusFn checkFramebufferStatus;
    BlitFn blitFramebuffer;
    GLuint fbo, color, depth;
};

struct SdlContext {
    SDL_GLContext gl;
    SDL_Window* window;
    bool framebufferTried;
    Framebuffer fb;  // fb.fbo == 0: drawing goes straight to the window
};

SdlContext* g_current = nullptr;

template <typename T>
T Proc(const char* name)
{
    return reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
}

// Made once per context, the first time it is current. Without framebuffer
// objects the picture is drawn straight into the window's lower-left corner.
void SetUpFramebuffer(SdlContext* c, int width, int height)
{
    c->framebufferTried = true;
    Framebuffer fb{};
    fb.genFramebuffers = Proc<GenFn>("glGenFramebuffers");
    fb.genRenderbuffers = Proc<GenFn>("glGenRenderbuffers");
    fb.bindFramebuffer = Proc<BindFn>("glBindFramebuffer");
    fb.bindRenderbuffer = Proc<BindFn>("glBindRenderbuffer");
    fb.renderbufferStorage = Proc<StorageFn>("glRenderbufferStorage");
    fb.framebufferRenderbuffer = Proc<AttachFn>("glFramebufferRenderbuffer");
    fb.checkFramebufferStatus = Proc<StatusFn>("glCheckFramebufferStatus");
    fb.blitFramebuffer = Proc<BlitFn>("glBlitFramebuffer");
    if (!fb.genFramebuffers || !fb.genRenderbuffers || !fb.bindFramebuffer || !fb.bindRenderbuffer ||
        !fb.renderbufferStorage || !fb.framebufferRenderbuffer || !fb.checkFramebufferStatus || !fb.blitFramebuffer)
        return;
    fb.genRenderbuffers(1, &fb.color);
    fb.bindRenderbuffer(FB_RENDERBUFFER, fb.color);
    fb.renderbufferStorage(FB_RENDERBUFFER, FB_RGBA8, width, height);
    fb.genRenderbuffers(1, &fb.depth);
    fb.bindRenderbuffer(FB_RENDERBUFFER, fb.depth);
    fb.renderbufferStorage(FB_RENDERBUFFER, FB_DEPTH_COMPONENT24, width, height);
    fb.genFramebuffers(1, &fb.fbo);
    fb.bindFramebuffer(FB_FRAMEBUFFER, fb.fbo);
    fb.framebufferRenderbuffer(FB_FRAMEBUFFER, FB_COLOR_ATTACHMENT0, FB_RENDERBUFFER, fb.color);
    fb.framebufferRenderbuffer(FB_FRAMEBUFFER, FB_DEPTH_ATTACHMENT, FB_RENDERBUFFER, fb.depth);
    if (fb.checkFramebufferStatus(FB_FRAMEBUFFER) != FB_COMPLETE) {
        fb.bindFramebuffer(FB_FRAMEBUFFER, 0);
        return;
    }
    c->fb = fb;
}

}  // namespace

extern "C" {

HGLRC WINAPI wglCreateContext(HDC hdc)
{
    SDL_Window* window = SdlWindowOf(reinterpret_cast<HWND>(hdc));
    if (window == nullptr) return nullptr;
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (gl == nullptr) return nullptr;
    SDL_GL_MakeCurrent(window, nullptr);  // a new context is not current until made so
    return reinterpret_cast<HGLRC>(new SdlContext{gl, window, false, {}});
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC context)
{
    SDL_Window* window = SdlWindowOf(reinterpret_cast<HWND>(hdc));
    SdlContext* c = reinterpret_cast<SdlContext*>(context);
    if (c == nullptr) {
        if (g_current != nullptr) SDL_GL_MakeCurrent(g_current->window, nullptr);
        g_current = nullptr;
        return TRUE;
    }
    if (window == nullptr || SDL_GL_MakeCurrent(window, c->gl) != 0) return FALSE;
    g_current = c;
    SDL_GL_SetSwapInterval(0);  // frames are paced by the frame timer alone
    if (!c->framebufferTried) {
        PlatWindow* w = PlatWindowFromHandle(reinterpret_cast<HWND>(hdc));
        SetUpFramebuffer(c, w->width, w->height);
    }
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context)
{
    SdlContext* c = reinterpret_cast<SdlContext*>(context);
    if (c == nullptr) return FALSE;
    if (g_current == c) {
        SDL_GL_MakeCurrent(c->window, nullptr);
        g_current = nullptr;
    }
    SDL_GL_DeleteContext(c->gl);  // its framebuffer objects go with it
    delete c;
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC hdc)
{
    SDL_Window* window = SdlWindowOf(reinterpret_cast<HWND>(hdc));
    if (window == nullptr) return FALSE;
    SdlContext* c = g_current;
    if (c == nullptr || c->window != window || c->fb.fbo == 0) {
        SDL_GL_SwapWindow(window);
        return TRUE;
    }
    const PlatWindow* w = PlatWindowFromHandle(reinterpret_cast<HWND>(hdc));
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Largest rectangle of the picture's aspect that fits, centred.
    int outW = dw, outH = dw * w->height / w->width;
    if (outH > dh) {
        outH = dh;
        outW = dh * w->width / w->height;
    }
    int x0 = (dw - outW) / 2, y0 = (dh - outH) / 2;

    const Framebuffer& fb = c->fb;
    fb.bindFramebuffer(FB_READ_FRAMEBUFFER, fb.fbo);
    fb.bindFramebuffer(FB_DRAW_FRAMEBUFFER, 0);
    if (outW != dw || outH != dh) {
        // Black bars; the demo's own clear colour is put back afterwards.
        GLfloat saved[4];
        glGetFloatv(GL_COLOR_CLEAR_VALUE, saved);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(saved[0], saved[1], saved[2], saved[3]);
    }
    bool same = outW == w->width && outH == w->height;
    fb.blitFramebuffer(0, 0, w->width, w->height, x0, y0, x0 + outW, y0 + outH, GL_COLOR_BUFFER_BIT,
                       same ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    fb.bindFramebuffer(FB_FRAMEBUFFER, fb.fbo);
    return TRUE;
}

}  // extern "C"
