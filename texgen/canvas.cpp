// The write mode in force, canvas allocation and the canvas-to-canvas apply.
#include "texgen/canvas.h"

char g_writeMode = '=';

TextureCanvas* TexNewCanvas()
{
    return new TextureCanvas;
}

void TexFreeCanvas(TextureCanvas* canvas)
{
    delete canvas;
}

void TexApply(TextureCanvas* destination, const TextureCanvas* source)
{
    const char mode = g_writeMode;
    const uint8_t* s = source->bytes;
    for (int i = 0; i < CANVAS_PIXELS; ++i, s += 3)
        TexPutPixelMode(destination, i, TexSigned(s[0]), TexSigned(s[1]), TexSigned(s[2]), mode);
}
