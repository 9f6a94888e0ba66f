// What the layer's files share: the batch count, the tracked state the shaders read and the flags saying which of it the shaders have not seen yet.
#pragma once
#include <cstdint>

#include "glapi.h"

// Every batched vertex carries all four attributes, so one buffer layout
// serves lit, unlit, textured and plain drawing alike.
struct WebGlVertex {
    GLfloat position[3];
    GLfloat texCoord[2];
    GLfloat normal[3];
    GLfloat color[4];
};

// Vertices per draw: the heaviest scene's largest batch (the tile lattice,
// 8400 after its quads are split) fits in one.
constexpr int BATCH_CAPACITY = 16384;

// Set by WebGlStart once it succeeds (program.cpp). Until then there is no
// context to talk to, and the GL calls that would reach WebGL do nothing, as
// GL calls without a current context do under WGL: a program whose context
// could not be made still sizes its window before it ends.
extern bool g_layerStarted;

// Vertices waiting in the batch (batch.cpp).
extern int g_batchCount;

// Bits of g_dirty: the uniforms the next draw must send first.
constexpr uint32_t DIRTY_MVP = 1u;           // projection or modelview changed
constexpr uint32_t DIRTY_EYE_MATRICES = 2u;  // modelview changed; only lit drawing needs it
constexpr uint32_t DIRTY_LIGHT = 4u;         // light colours or position changed
constexpr uint32_t DIRTY_SWITCHES = 8u;      // lighting, texturing or normalising switched
constexpr uint32_t DIRTY_ALL = 15u;
extern uint32_t g_dirty;

// Column-major, as GL stores them (matrices.cpp).
extern GLfloat g_modelview[16];
extern GLfloat g_projection[16];

// The switches the shaders act on (switches.cpp). g_lit is GL_LIGHTING and
// GL_LIGHT1 together: the only light the layer has.
extern bool g_lit;
extern bool g_textured;
extern bool g_normalizing;

// GL_LIGHT1 as the vertex shader uses it (lighting.cpp): its position in eye
// space, and the material's default colours already folded in.
extern GLfloat g_lightEyePosition[4];
extern GLfloat g_lightBase[3];     // emission + scene ambient + light ambient, each times the material
extern GLfloat g_lightDiffuse[3];  // light diffuse times material diffuse

// State changes call this first: what was batched must be drawn with the
// state it was made under.
void WebGlFlush(void);
inline void WebGlFlushPending()
{
    if (g_batchCount != 0) WebGlFlush();
}

// Sends the uniforms g_dirty names (program.cpp).
void WebGlSendUniforms();

// Each file's state back to GL's initial values, for WebGlStart.
void WebGlResetBatch();
void WebGlResetMatrices();
void WebGlResetLighting();
void WebGlResetSwitches();
void WebGlResetRaster();
void WebGlResetTextures();

// out = a * b, all column-major; out may not alias a or b.
void WebGlMultiply(const GLfloat a[16], const GLfloat b[16], GLfloat out[16]);
// The inverse transpose of m's upper 3x3, column-major 3x3.
void WebGlNormalMatrix(const GLfloat m[16], GLfloat out[9]);
// One mipmap level from the one above: each texel of the w/2 x h/2 result the
// rounded mean of a 2x2 block. Rows of src are srcStride bytes; dst is packed.
void WebGlHalveImage(const uint8_t* src, int width, int height, int channels, int srcStride, uint8_t* dst);
