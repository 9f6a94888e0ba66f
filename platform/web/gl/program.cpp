// One shader pair does all of GL 1.1's fixed function the demo uses: transform, per-vertex lighting of GL_LIGHT1 and texture modulation, switched by uniforms rather than by swapping programs.
#include <cstddef>
#include <cstring>

#include "es2.h"
#include "layer.h"
#include "webgl.h"

uint32_t g_dirty = DIRTY_ALL;
bool g_layerStarted = false;

namespace {

// Lighting follows GL's equation for one positional or directional light
// with the default material: no emission, no specular, no attenuation. The
// normal is taken as sent, scaled and turned by the modelview's inverse
// transpose and normalised only under GL_NORMALIZE, as GL does.
const char* const VERTEX_SHADER = R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
attribute vec4 a_color;
uniform mat4 u_mvp;
uniform mat4 u_modelview;
uniform mat3 u_normalMatrix;
uniform bool u_lit;
uniform bool u_normalizing;
uniform vec4 u_lightPosition;
uniform vec3 u_lightBase;
uniform vec3 u_lightDiffuse;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 position = vec4(a_position, 1.0);
    gl_Position = u_mvp * position;
    v_texCoord = a_texCoord;
    if (u_lit) {
        vec4 eye = u_modelview * position;
        vec3 n = u_normalMatrix * a_normal;
        if (u_normalizing) n = normalize(n);
        vec3 l = normalize(u_lightPosition.xyz * eye.w - eye.xyz * u_lightPosition.w);
        v_color = vec4(clamp(u_lightBase + max(dot(n, l), 0.0) * u_lightDiffuse, 0.0, 1.0), 1.0);
    } else {
        v_color = clamp(a_color, 0.0, 1.0);
    }
}
)";

// GL_MODULATE: the texture scales the interpolated colour.
const char* const FRAGMENT_SHADER = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform bool u_textured;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = u_textured ? v_color * texture2D(u_texture, v_texCoord) : v_color;
}
)";

// Attribute slots, bound before linking so no lookups are needed.
enum Attribute : GLuint { ATTRIB_POSITION, ATTRIB_TEX_COORD, ATTRIB_NORMAL, ATTRIB_COLOR };

struct Uniforms {
    GLint mvp, modelview, normalMatrix, lit, normalizing, lightPosition, lightBase, lightDiffuse, textured, texture;
};
Uniforms g_uniforms;

char g_log[1024];

GLuint Compile(GLenum type, const char* source)
{
    const GLuint shader = emscripten_glCreateShader(type);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    GLint ok = 0;
    emscripten_glGetShaderiv(shader, ES2_COMPILE_STATUS, &ok);
    if (ok) return shader;
    const size_t used = std::strlen(g_log);
    emscripten_glGetShaderInfoLog(shader, GLsizei(sizeof g_log - used), nullptr, g_log + used);
    emscripten_glDeleteShader(shader);
    return 0;
}

bool BuildProgram(GLuint& program)
{
    const GLuint vertex = Compile(ES2_VERTEX_SHADER, VERTEX_SHADER);
    const GLuint fragment = Compile(ES2_FRAGMENT_SHADER, FRAGMENT_SHADER);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) emscripten_glDeleteShader(vertex);
        if (fragment != 0) emscripten_glDeleteShader(fragment);
        return false;
    }
    program = emscripten_glCreateProgram();
    emscripten_glAttachShader(program, vertex);
    emscripten_glAttachShader(program, fragment);
    emscripten_glBindAttribLocation(program, ATTRIB_POSITION, "a_position");
    emscripten_glBindAttribLocation(program, ATTRIB_TEX_COORD, "a_texCoord");
    emscripten_glBindAttribLocation(program, ATTRIB_NORMAL, "a_normal");
    emscripten_glBindAttribLocation(program, ATTRIB_COLOR, "a_color");
    emscripten_glLinkProgram(program);
    // Attached shaders live on with the program.
    emscripten_glDeleteShader(vertex);
    emscripten_glDeleteShader(fragment);
    GLint ok = 0;
    emscripten_glGetProgramiv(program, ES2_LINK_STATUS, &ok);
    if (!ok) emscripten_glGetProgramInfoLog(program, GLsizei(sizeof g_log), nullptr, g_log);
    return ok != 0;
}

void FindUniforms(GLuint program)
{
    auto at = [program](const char* name) { return emscripten_glGetUniformLocation(program, name); };
    g_uniforms = Uniforms{at("u_mvp"),        at("u_modelview"),     at("u_normalMatrix"), at("u_lit"),
                          at("u_normalizing"), at("u_lightPosition"), at("u_lightBase"),    at("u_lightDiffuse"),
                          at("u_textured"),    at("u_texture")};
}

void PointAttribute(Attribute index, GLint size, size_t offset)
{
    emscripten_glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(WebGlVertex),
                                     reinterpret_cast<const void*>(offset));
    emscripten_glEnableVertexAttribArray(index);
}

}  // namespace

// The objects are made afresh on every call: a new context shares nothing
// with the one before it.
bool WebGlStart(void)
{
    g_log[0] = '\0';
    GLuint program = 0;
    if (!BuildProgram(program)) return false;
    emscripten_glUseProgram(program);
    FindUniforms(program);
    emscripten_glUniform1i(g_uniforms.texture, 0);

    GLuint buffer = 0;
    emscripten_glGenBuffers(1, &buffer);
    emscripten_glBindBuffer(ES2_ARRAY_BUFFER, buffer);
    PointAttribute(ATTRIB_POSITION, 3, offsetof(WebGlVertex, position));
    PointAttribute(ATTRIB_TEX_COORD, 2, offsetof(WebGlVertex, texCoord));
    PointAttribute(ATTRIB_NORMAL, 3, offsetof(WebGlVertex, normal));
    PointAttribute(ATTRIB_COLOR, 4, offsetof(WebGlVertex, color));

    WebGlResetBatch();
    WebGlResetMatrices();
    WebGlResetLighting();
    WebGlResetSwitches();
    WebGlResetRaster();
    WebGlResetTextures();
    g_dirty = DIRTY_ALL;
    g_layerStarted = true;
    return true;
}

const char* WebGlStartLog(void) { return g_log; }

// The eye-space matrices and the light matter only to lit vertices, so
// while lighting is off they wait, still marked unsent.
void WebGlSendUniforms()
{
    if (g_dirty & DIRTY_SWITCHES) {
        emscripten_glUniform1i(g_uniforms.lit, g_lit);
        emscripten_glUniform1i(g_uniforms.normalizing, g_normalizing);
        emscripten_glUniform1i(g_uniforms.textured, g_textured);
    }
    if (g_dirty & DIRTY_MVP) {
        GLfloat mvp[16];
        WebGlMultiply(g_projection, g_modelview, mvp);
        emscripten_glUniformMatrix4fv(g_uniforms.mvp, 1, GL_FALSE, mvp);
    }
    g_dirty &= ~(DIRTY_SWITCHES | DIRTY_MVP);
    if (!g_lit) return;
    if (g_dirty & DIRTY_EYE_MATRICES) {
        GLfloat normalMatrix[9];
        WebGlNormalMatrix(g_modelview, normalMatrix);
        emscripten_glUniformMatrix4fv(g_uniforms.modelview, 1, GL_FALSE, g_modelview);
        emscripten_glUniformMatrix3fv(g_uniforms.normalMatrix, 1, GL_FALSE, normalMatrix);
    }
    if (g_dirty & DIRTY_LIGHT) {
        emscripten_glUniform4fv(g_uniforms.lightPosition, 1, g_lightEyePosition);
        emscripten_glUniform3fv(g_uniforms.lightBase, 1, g_lightBase);
        emscripten_glUniform3fv(g_uniforms.lightDiffuse, 1, g_lightDiffuse);
    }
    g_dirty = 0;
}
