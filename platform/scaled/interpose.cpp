// glViewport and glLineWidth in front of the system's: a program that links
// these objects defines both itself, so every call of its own code lands here
// and goes on, scaled, to the next definition, the system's GL library.
#include <dlfcn.h>

#include "glapi.h"
#include "scaled_gl.h"

namespace {

using ViewportCall = void(APIENTRY*)(GLint, GLint, GLsizei, GLsizei);
using LineWidthCall = void(APIENTRY*)(GLfloat);

// Written by ScaledGlSetScale, read by every call; main thread only. Until a
// scale is set the calls pass unchanged.
ScaledGlScale g_scale = {1, 1, 1, 1};
// The width the program last asked for, kept so a new scale can re-apply it.
GLfloat g_logicalLineWidth = 1.0f;  // GL's initial width

template <typename Call>
Call Next(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

ViewportCall SystemViewport()
{
    static const ViewportCall call = Next<ViewportCall>("glViewport");
    return call;
}

LineWidthCall SystemLineWidth()
{
    static const LineWidthCall call = Next<LineWidthCall>("glLineWidth");
    return call;
}

}  // namespace

bool ScaledGlSetScale(const ScaledGlScale& scale)
{
    if (SystemViewport() == nullptr || SystemLineWidth() == nullptr) return false;
    g_scale = scale;
    // Lines drawn at the default width are as thick as one logical pixel.
    SystemLineWidth()(ScaledGlMapLineWidth(g_scale, g_logicalLineWidth));
    return true;
}

void APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const ScaledGlRect r = ScaledGlMapViewport(g_scale, {x, y, width, height});
    SystemViewport()(r.x, r.y, r.width, r.height);
}

void APIENTRY glLineWidth(GLfloat width)
{
    // The GL refuses widths of 0 and below and keeps its own; so do we.
    if (width > 0.0f) g_logicalLineWidth = width;
    SystemLineWidth()(ScaledGlMapLineWidth(g_scale, width));
}
