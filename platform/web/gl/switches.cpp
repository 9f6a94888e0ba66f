// glEnable and glDisable: the switches WebGL has are passed on, those it lacks become shader uniforms, and repeats are dropped so they never cut a batch.
#include "es2.h"
#include "layer.h"

bool g_lit = false;
bool g_textured = false;
bool g_normalizing = false;

namespace {

bool g_lightingSwitch = false;
bool g_light1Switch = false;

// The switches WebGL keeps itself, with GL's initial settings.
struct PassedSwitch {
    GLenum cap;
    bool initial;
    bool on;
};
PassedSwitch g_passed[] = {
    {GL_BLEND, false, false},      {GL_DEPTH_TEST, false, false},          {GL_CULL_FACE, false, false},
    {GL_DITHER, true, true},       {GL_POLYGON_OFFSET_FILL, false, false}, {GL_SCISSOR_TEST, false, false},
};

void SetUniformSwitch(bool& target, bool on)
{
    if (target == on) return;
    WebGlFlushPending();
    target = on;
    g_lit = g_lightingSwitch && g_light1Switch;
    g_dirty |= DIRTY_SWITCHES;
}

// The rest (GL_LIGHT0, GL_COLOR_MATERIAL, GL_FOG, ...) are not implemented
// and are ignored; the demo uses none of them.
void Switch(GLenum cap, bool on)
{
    if (!g_layerStarted) return;
    switch (cap) {
    case GL_LIGHTING:
        SetUniformSwitch(g_lightingSwitch, on);
        return;
    case GL_LIGHT1:
        SetUniformSwitch(g_light1Switch, on);
        return;
    case GL_TEXTURE_2D:
        SetUniformSwitch(g_textured, on);
        return;
    case GL_NORMALIZE:
        SetUniformSwitch(g_normalizing, on);
        return;
    default:
        break;
    }
    for (PassedSwitch& s : g_passed) {
        if (s.cap != cap) continue;
        if (s.on == on) return;
        WebGlFlushPending();
        s.on = on;
        if (on)
            emscripten_glEnable(cap);
        else
            emscripten_glDisable(cap);
        return;
    }
}

}  // namespace

void WebGlResetSwitches()
{
    g_lightingSwitch = g_light1Switch = false;
    g_lit = g_textured = g_normalizing = false;
    for (PassedSwitch& s : g_passed) {
        s.on = s.initial;
        if (s.initial)
            emscripten_glEnable(s.cap);
        else
            emscripten_glDisable(s.cap);
    }
}

extern "C" {

void APIENTRY glEnable(GLenum cap) { Switch(cap, true); }

void APIENTRY glDisable(GLenum cap) { Switch(cap, false); }

}  // extern "C"
