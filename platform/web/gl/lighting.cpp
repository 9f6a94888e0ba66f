// GL_LIGHT1, the demo's one light, with the default material folded into its colours on our side so the vertex shader only adds and scales.
#include "layer.h"

GLfloat g_lightEyePosition[4];
GLfloat g_lightBase[3];
GLfloat g_lightDiffuse[3];

namespace {

// GL's defaults, which the demo never changes: the scene's ambient light and
// the material's ambient and diffuse reflectance (no emission, no specular).
constexpr GLfloat SCENE_AMBIENT = 0.2f;
constexpr GLfloat MATERIAL_AMBIENT = 0.2f;
constexpr GLfloat MATERIAL_DIFFUSE = 0.8f;

GLfloat g_ambient[3];
GLfloat g_diffuse[3];

void FoldMaterial()
{
    for (int c = 0; c < 3; ++c) {
        g_lightBase[c] = SCENE_AMBIENT * MATERIAL_AMBIENT + g_ambient[c] * MATERIAL_AMBIENT;
        g_lightDiffuse[c] = g_diffuse[c] * MATERIAL_DIFFUSE;
    }
    g_dirty |= DIRTY_LIGHT;
}

}  // namespace

// Lights other than light 0 start dark, pointing down -z from (0, 0, 1, 0).
void WebGlResetLighting()
{
    for (int c = 0; c < 3; ++c) g_ambient[c] = g_diffuse[c] = 0.0f;
    g_lightEyePosition[0] = 0.0f;
    g_lightEyePosition[1] = 0.0f;
    g_lightEyePosition[2] = 1.0f;
    g_lightEyePosition[3] = 0.0f;
    FoldMaterial();
}

extern "C" {

// The position is fixed in eye space by the modelview of the moment, as GL
// does; attenuation and spot parameters are not kept (the demo leaves GL's
// defaults, under which they change nothing), nor any light but GL_LIGHT1.
void APIENTRY glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    if (light != GL_LIGHT1) return;
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE: {
        WebGlFlushPending();
        GLfloat* target = pname == GL_AMBIENT ? g_ambient : g_diffuse;
        for (int c = 0; c < 3; ++c) target[c] = params[c];
        FoldMaterial();
        break;
    }
    case GL_POSITION: {
        WebGlFlushPending();
        const GLfloat* m = g_modelview;
        for (int row = 0; row < 4; ++row)
            g_lightEyePosition[row] =
                m[row] * params[0] + m[4 + row] * params[1] + m[8 + row] * params[2] + m[12 + row] * params[3];
        g_dirty |= DIRTY_LIGHT;
        break;
    }
    default:
        break;
    }
}

}  // extern "C"
