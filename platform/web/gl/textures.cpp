// Texture objects are WebGL's own; gluBuild2DMipmaps makes every level on our side, since WebGL's generated mipmaps need not filter the way GLU does.
#include <vector>

#include "es2.h"
#include "layer.h"

namespace {

GLuint g_bound2d = 0;
// Two levels in flight: the one being read and the one being made. Grown
// to the largest texture's first level and then reused.
std::vector<uint8_t> g_levels[2];

bool IsPowerOfTwo(GLsizei n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

void WebGlResetTextures()
{
    g_bound2d = 0;
    emscripten_glBindTexture(GL_TEXTURE_2D, 0);
}

extern "C" {

void APIENTRY glGenTextures(GLsizei n, GLuint* textures)
{
    if (g_layerStarted) emscripten_glGenTextures(n, textures);
}

void APIENTRY glBindTexture(GLenum target, GLuint texture)
{
    if (!g_layerStarted) return;
    if (target != GL_TEXTURE_2D || texture == g_bound2d) return;
    WebGlFlushPending();
    g_bound2d = texture;
    emscripten_glBindTexture(target, texture);
}

// WebGL 1 takes GL 1.1's filter and wrap values, except GL_CLAMP, which the
// demo does not use.
void APIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param)
{
    if (!g_layerStarted) return;
    WebGlFlushPending();
    emscripten_glTexParameteri(target, pname, param);
}

// Square power-of-two RGB or RGBA bytes only: the demo's textures are 256x256
// RGB, WebGL 1 mipmaps only powers of two, and GLU's filter for levels one
// texel thin is not reproduced. The stored format is the data's own (WebGL 1
// cannot convert), whatever `components` asks for. Rows of the data are padded
// to four bytes, GL's default unpacking, which the demo cannot change here.
GLint APIENTRY gluBuild2DMipmaps(GLenum target, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type,
                                 const void* data)
{
    if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE || (format != GL_RGB && format != GL_RGBA))
        return GLU_INVALID_ENUM;
    if (width != height || !IsPowerOfTwo(width)) return GLU_INVALID_VALUE;
    if (!g_layerStarted) return 0;
    WebGlFlushPending();
    const int channels = format == GL_RGB ? 3 : 4;
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    emscripten_glTexImage2D(target, 0, static_cast<GLint>(format), width, height, 0, format, type, data);
    emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const size_t firstLevel = static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2) * channels;
    for (std::vector<uint8_t>& level : g_levels)
        if (level.size() < firstLevel) level.resize(firstLevel);
    const uint8_t* above = static_cast<const uint8_t*>(data);
    int stride = (width * channels + 3) & ~3;
    for (GLint level = 1; width > 1; ++level) {
        uint8_t* made = g_levels[level & 1].data();
        WebGlHalveImage(above, width, height, channels, stride, made);
        width /= 2;
        height /= 2;
        stride = width * channels;
        emscripten_glTexImage2D(target, level, static_cast<GLint>(format), width, height, 0, format, type, made);
        above = made;
    }
    return 0;
}

}  // extern "C"
