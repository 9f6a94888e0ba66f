// Immediate mode: each glVertex3f copies the current attributes into one big array that is drawn whole, so a scene costs a few draws rather than one per glBegin.
#include "es2.h"
#include "layer.h"

int g_batchCount = 0;

namespace {

WebGlVertex g_batch[BATCH_CAPACITY];
// Texture coordinate, normal and colour as the next vertex takes them.
WebGlVertex g_current;
GLenum g_batchMode = GL_TRIANGLES;  // what the batch draws: GL_TRIANGLES or GL_LINES
int g_primitiveSize = 0;            // vertices per primitive; 0 outside glBegin/glEnd and for modes we drop
int g_primitiveRoom = 0;            // batch slots one primitive takes once split
int g_primitiveVertex = 0;          // vertices of the unfinished primitive already in the batch

}  // namespace

void WebGlResetBatch()
{
    g_batchCount = 0;
    g_batchMode = GL_TRIANGLES;
    g_primitiveSize = 0;
    g_primitiveVertex = 0;
    g_current = WebGlVertex{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
}

void WebGlFlush(void)
{
    if (g_batchCount == 0) return;
    if (!g_layerStarted) {
        g_batchCount = 0;
        return;
    }
    if (g_dirty != 0) WebGlSendUniforms();
    emscripten_glBufferData(ES2_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(g_batchCount) * sizeof(WebGlVertex),
                            g_batch, ES2_STREAM_DRAW);
    emscripten_glDrawArrays(g_batchMode, 0, g_batchCount);
    g_batchCount = 0;
}

extern "C" {

// Quads are split as they arrive, so WebGL only ever sees triangles and lines.
// Points, strips, fans and polygons are not used by the demo and are dropped.
void APIENTRY glBegin(GLenum mode)
{
    GLenum drawMode = GL_TRIANGLES;
    g_primitiveVertex = 0;
    switch (mode) {
    case GL_QUADS:
        g_primitiveSize = 4;
        g_primitiveRoom = 6;
        break;
    case GL_TRIANGLES:
        g_primitiveSize = 3;
        g_primitiveRoom = 3;
        break;
    case GL_LINES:
        g_primitiveSize = 2;
        g_primitiveRoom = 2;
        drawMode = GL_LINES;
        break;
    default:
        g_primitiveSize = 0;
        return;
    }
    if (drawMode != g_batchMode) {
        WebGlFlushPending();
        g_batchMode = drawMode;
    }
}

// GL draws nothing of an unfinished primitive.
void APIENTRY glEnd(void)
{
    g_batchCount -= g_primitiveVertex;
    g_primitiveVertex = 0;
    g_primitiveSize = 0;
}

void APIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    if (g_primitiveSize == 0) return;
    // A primitive never straddles two draws: the room is made at its first vertex.
    if (g_primitiveVertex == 0 && g_batchCount + g_primitiveRoom > BATCH_CAPACITY) WebGlFlush();
    g_current.position[0] = x;
    g_current.position[1] = y;
    g_current.position[2] = z;
    WebGlVertex* out = g_batch + g_batchCount;
    if (g_primitiveSize == 4 && g_primitiveVertex == 3) {
        // a b c are in place; d makes them a b d + b c d. The diagonal b-d is
        // the one the desktop GL splits along, which shows where the corners'
        // lit colours differ and are interpolated across it.
        out[0] = out[-2];
        out[1] = out[-1];
        out[-1] = g_current;
        out[2] = g_current;
        g_batchCount += 3;
        g_primitiveVertex = 0;
        return;
    }
    *out = g_current;
    ++g_batchCount;
    if (++g_primitiveVertex == g_primitiveSize) g_primitiveVertex = 0;
}

void APIENTRY glTexCoord2f(GLfloat s, GLfloat t)
{
    g_current.texCoord[0] = s;
    g_current.texCoord[1] = t;
}

void APIENTRY glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    g_current.normal[0] = x;
    g_current.normal[1] = y;
    g_current.normal[2] = z;
}

void APIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    g_current.color[0] = r;
    g_current.color[1] = g;
    g_current.color[2] = b;
    g_current.color[3] = a;
}

}  // extern "C"
