// Blending, depth, clearing and the viewport: state WebGL keeps as GL 1.1 does, passed on only when it changes so repeated settings never cut a batch.
#include "es2.h"
#include "layer.h"

namespace {

GLenum g_blendSrc, g_blendDst;
GLenum g_depthFunc;
GLfloat g_clearColor[4];
GLfloat g_clearDepth;
// GL starts with the window's size, which we do not know: the first
// glViewport is always passed on.
GLint g_viewport[4];
bool g_viewportKnown;

}  // namespace

void WebGlResetRaster()
{
    g_blendSrc = GL_ONE;
    g_blendDst = GL_ZERO;
    g_depthFunc = GL_LESS;
    for (GLfloat& c : g_clearColor) c = 0.0f;
    g_clearDepth = 1.0f;
    g_viewportKnown = false;
    emscripten_glBlendFunc(g_blendSrc, g_blendDst);
    emscripten_glDepthFunc(g_depthFunc);
    emscripten_glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    emscripten_glClearDepthf(g_clearDepth);
}

extern "C" {

void APIENTRY glBlendFunc(GLenum src, GLenum dst)
{
    if (!g_layerStarted) return;
    if (src == g_blendSrc && dst == g_blendDst) return;
    WebGlFlushPending();
    g_blendSrc = src;
    g_blendDst = dst;
    emscripten_glBlendFunc(src, dst);
}

void APIENTRY glDepthFunc(GLenum func)
{
    if (!g_layerStarted) return;
    if (func == g_depthFunc) return;
    WebGlFlushPending();
    g_depthFunc = func;
    emscripten_glDepthFunc(func);
}

// The clear values only matter to glClear, which flushes first.
void APIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    if (!g_layerStarted) return;
    if (r == g_clearColor[0] && g == g_clearColor[1] && b == g_clearColor[2] && a == g_clearColor[3]) return;
    g_clearColor[0] = r;
    g_clearColor[1] = g;
    g_clearColor[2] = b;
    g_clearColor[3] = a;
    emscripten_glClearColor(r, g, b, a);
}

void APIENTRY glClearDepth(GLclampd depth)
{
    if (!g_layerStarted) return;
    const GLfloat d = static_cast<GLfloat>(depth);
    if (d == g_clearDepth) return;
    g_clearDepth = d;
    emscripten_glClearDepthf(d);
}

void APIENTRY glClear(GLbitfield mask)
{
    if (!g_layerStarted) return;
    WebGlFlushPending();
    emscripten_glClear(mask);
}

void APIENTRY glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    if (!g_layerStarted) return;
    if (g_viewportKnown && x == g_viewport[0] && y == g_viewport[1] && w == g_viewport[2] && h == g_viewport[3]) return;
    WebGlFlushPending();
    g_viewport[0] = x;
    g_viewport[1] = y;
    g_viewport[2] = w;
    g_viewport[3] = h;
    g_viewportKnown = true;
    emscripten_glViewport(x, y, w, h);
}

// Colours are always interpolated: the demo asks only for GL_SMOOTH, and
// WebGL 1 has no way to take one vertex's colour for a whole triangle.
void APIENTRY glShadeModel(GLenum) {}

}  // extern "C"
