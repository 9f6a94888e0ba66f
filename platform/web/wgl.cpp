// Web backend: GL contexts. The context is
// a WebGL 1 context on the page's canvas, drawn through our GL 1.1 layer; the
// browser shows the canvas when the main loop next gives it the thread.
#include <emscripten.h>
#include <emscripten/html5.h>

#include "gl/webgl.h"
#include "web_backend.h"

namespace {

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE g_current = 0;

EM_JS(void, WebReportGlFailure, (const char* log), {
    console.error('WebGL: the drawing shaders do not build: ' + UTF8ToString(log));
});

// The page explains to the visitor why nothing is drawn; the demo's own
// message box follows with its own words.
EM_JS(void, WebReportNoWebGl, (), {
    if (Module.talusFailed) Module.talusFailed('webgl');
});

// Test pages read the canvas back after the last frame, so they keep it.
EM_JS(int, WebKeepsDrawingBuffer, (), { return Module.talusPreserveDrawingBuffer ? 1 : 0; });

// Made on the page's canvas with our GL layer started in it; 0 on failure,
// which the page is told of.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CreateCanvasContext()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = WebKeepsDrawingBuffer() != 0 ? EM_TRUE : EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        WebReportNoWebGl();
        return 0;
    }
    // The layer's shaders and buffers belong to this context.
    emscripten_webgl_make_context_current(context);
    const bool started = WebGlStart();
    emscripten_webgl_make_context_current(g_current);
    if (!started) {
        WebReportGlFailure(WebGlStartLog());
        emscripten_webgl_destroy_context(context);
        WebReportNoWebGl();
        return 0;
    }
    return context;
}

EM_JS(void, WebFrameShown, (), {
    if (Module.talusOnSwap) Module.talusOnSwap();
});

}  // namespace

bool WebMakeCanvasContext()
{
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CreateCanvasContext();
    if (context == 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    g_current = context;
    return true;
}

extern "C" {

HGLRC WINAPI wglCreateContext(HDC hdc)
{
    if (PlatWindowFromHandle(reinterpret_cast<HWND>(hdc)) == nullptr) return nullptr;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CreateCanvasContext();
    if (context == 0) return nullptr;
    return reinterpret_cast<HGLRC>(static_cast<intptr_t>(context));
}

BOOL WINAPI wglMakeCurrent(HDC, HGLRC context)
{
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context));
    if (handle != 0 && emscripten_webgl_make_context_current(handle) != EMSCRIPTEN_RESULT_SUCCESS) return FALSE;
    if (handle == 0) emscripten_webgl_make_context_current(0);
    g_current = handle;
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC context)
{
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<intptr_t>(context));
    if (handle == 0) return FALSE;
    if (g_current == handle) {
        emscripten_webgl_make_context_current(0);
        g_current = 0;
    }
    emscripten_webgl_destroy_context(handle);
    return TRUE;
}

BOOL WINAPI SwapBuffers(HDC hdc)
{
    if (PlatWindowFromHandle(reinterpret_cast<HWND>(hdc)) == nullptr || g_current == 0) return FALSE;
    WebGlFlush();
    WebFrameShown();
    return TRUE;
}

}  // extern "C"
