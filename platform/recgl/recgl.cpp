// The recording GL: GL 1.1 and GLU entry points that log each call and track
// the state the demo depends on. Single-threaded, like the GL it stands in for.
#include "recgl.h"

#include <cstring>
#include <initializer_list>

namespace {

std::vector<RecGlCall> g_calls;
RecGlState g_state;
bool g_recording = true;

void Record(const char* name, std::initializer_list<double> args, const void* pointer = nullptr)
{
    if (!g_recording) return;
    RecGlCall c;
    c.name = name;
    c.argCount = 0;
    for (double a : args) c.args[c.argCount++] = a;
    for (int i = c.argCount; i < 10; ++i) c.args[i] = 0.0;
    c.pointer = pointer;
    g_calls.push_back(c);
}

}  // namespace

void RecGlReset()
{
    g_calls.clear();
    g_calls.reserve(1 << 16);
    g_state = RecGlState{};
    g_state.enabled.insert(GL_DITHER);  // the one capability GL starts with enabled
    g_state.clearDepth = 1.0;
    g_state.blendSrc = GL_ONE;
    g_state.blendDst = GL_ZERO;
    g_state.depthFunc = GL_LESS;
    g_state.shadeModel = GL_SMOOTH;
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat lightPosition[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    std::memcpy(g_state.light1Ambient, black, sizeof black);
    std::memcpy(g_state.light1Diffuse, black, sizeof black);  // only light 0 starts white
    std::memcpy(g_state.light1Position, lightPosition, sizeof lightPosition);
    std::memcpy(g_state.color, white, sizeof white);
    g_state.normal[0] = 0.0f;
    g_state.normal[1] = 0.0f;
    g_state.normal[2] = 1.0f;
    g_state.matrixMode = GL_MODELVIEW;
    g_state.primitive = 0xFFFFFFFFu;
    g_state.nextTextureName = 1;
    g_recording = true;
}

void RecGlSetRecording(bool on) { g_recording = on; }
const std::vector<RecGlCall>& RecGlCalls() { return g_calls; }
const RecGlState& RecGlGetState() { return g_state; }
void RecGlMark(const char* text) { Record(text, {}); }

std::vector<RecGlCall> RecGlCallsNamed(const char* name)
{
    std::vector<RecGlCall> out;
    for (const RecGlCall& c : g_calls)
        if (std::strcmp(c.name, name) == 0) out.push_back(c);
    return out;
}

namespace {
// The state starts as GL's own, even in a test that never calls RecGlReset.
struct InitialState {
    InitialState() { RecGlReset(); }
} g_initialState;
}  // namespace

extern "C" {

void APIENTRY glEnable(GLenum cap)
{
    Record("glEnable", {double(cap)});
    g_state.enabled.insert(cap);
}

void APIENTRY glDisable(GLenum cap)
{
    Record("glDisable", {double(cap)});
    g_state.enabled.erase(cap);
}

void APIENTRY glBlendFunc(GLenum src, GLenum dst)
{
    Record("glBlendFunc", {double(src), double(dst)});
    g_state.blendSrc = src;
    g_state.blendDst = dst;
}

void APIENTRY glClearDepth(GLclampd depth)
{
    Record("glClearDepth", {depth});
    g_state.clearDepth = depth;
}

void APIENTRY glDepthFunc(GLenum func)
{
    Record("glDepthFunc", {double(func)});
    g_state.depthFunc = func;
}

void APIENTRY glShadeModel(GLenum mode)
{
    Record("glShadeModel", {double(mode)});
    g_state.shadeModel = mode;
}

void APIENTRY glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
    Record("glClearColor", {r, g, b, a});
    g_state.clearColor[0] = r;
    g_state.clearColor[1] = g;
    g_state.clearColor[2] = b;
    g_state.clearColor[3] = a;
}

void APIENTRY glClear(GLbitfield mask) { Record("glClear", {double(mask)}); }

void APIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    Record("glColor4f", {r, g, b, a});
    g_state.color[0] = r;
    g_state.color[1] = g;
    g_state.color[2] = b;
    g_state.color[3] = a;
}

void APIENTRY glLightfv(GLenum light, GLenum pname, const GLfloat* params)
{
    Record("glLightfv", {double(light), double(pname), params[0], params[1], params[2], params[3]}, params);
    if (light != GL_LIGHT1) return;
    GLfloat* target = pname == GL_AMBIENT   ? g_state.light1Ambient
                      : pname == GL_DIFFUSE ? g_state.light1Diffuse
                      : pname == GL_POSITION ? g_state.light1Position
                                             : nullptr;
    if (target != nullptr) std::memcpy(target, params, 4 * sizeof(GLfloat));
}

void APIENTRY glViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    Record("glViewport", {double(x), double(y), double(w), double(h)});
    g_state.viewport[0] = x;
    g_state.viewport[1] = y;
    g_state.viewport[2] = w;
    g_state.viewport[3] = h;
}

void APIENTRY glMatrixMode(GLenum mode)
{
    Record("glMatrixMode", {double(mode)});
    g_state.matrixMode = mode;
}

void APIENTRY glLoadIdentity() { Record("glLoadIdentity", {}); }

void APIENTRY gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    Record("gluPerspective", {fovy, aspect, zNear, zFar});
}

void APIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z) { Record("glTranslatef", {x, y, z}); }

void APIENTRY glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { Record("glRotatef", {angle, x, y, z}); }

void APIENTRY glGenTextures(GLsizei n, GLuint* textures)
{
    Record("glGenTextures", {double(n)}, textures);
    for (GLsizei i = 0; i < n; ++i) textures[i] = g_state.nextTextureName++;
}

void APIENTRY glBindTexture(GLenum target, GLuint texture)
{
    Record("glBindTexture", {double(target), double(texture)});
    if (target == GL_TEXTURE_2D) g_state.boundTexture = texture;
}

void APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    Record("glTexParameteri", {double(target), double(pname), double(param)});
}

GLint APIENTRY gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height, GLenum format,
                                 GLenum type, const void* data)
{
    Record("gluBuild2DMipmaps",
           {double(target), double(components), double(width), double(height), double(format), double(type)}, data);
    return 0;
}

void APIENTRY glBegin(GLenum mode)
{
    Record("glBegin", {double(mode)});
    g_state.primitive = mode;
}

void APIENTRY glEnd()
{
    Record("glEnd", {});
    g_state.primitive = 0xFFFFFFFFu;
}

void APIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z) { Record("glVertex3f", {x, y, z}); }

void APIENTRY glTexCoord2f(GLfloat s, GLfloat t)
{
    Record("glTexCoord2f", {s, t});
    g_state.texCoord[0] = s;
    g_state.texCoord[1] = t;
}

void APIENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    Record("glNormal3f", {x, y, z});
    g_state.normal[0] = x;
    g_state.normal[1] = y;
    g_state.normal[2] = z;
}

}  // extern "C"
