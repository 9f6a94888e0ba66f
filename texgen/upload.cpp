// The upload of the ten canvases as mipmapped GL textures; main thread, GL context current.
#include "glapi.h"
#include "texgen/canvas.h"
#include "texgen/texgen.h"

uint32_t g_textureIds[10];

void TexBuildTextures()
{
    TexBuildCanvases();
    glGenTextures(TEXTURE_COUNT, g_textureIds);
    for (int k = 0; k < TEXTURE_COUNT; ++k) {
        glBindTexture(GL_TEXTURE_2D, g_textureIds[k]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        // Row 0 of the canvas is the image's first row (t = 0).
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, CANVAS_SIZE, CANVAS_SIZE, GL_RGB, GL_UNSIGNED_BYTE,
                          g_textureCanvases[k]->bytes);
    }
}
