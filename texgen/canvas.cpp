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
    TexDispatchMode(g_writeMode, [&](auto mode) {
        constexpr char MODE = decltype(mode)::value;
        const uint8_t* s = source->bytes;
        if constexpr (MODE == '=') {
            // Replace, byte by byte: a channel of 128..255 reads negative and
            // clamps to 0, one of 0..127 is copied.
            uint8_t* d = destination->bytes;
            for (int i = 0; i < CANVAS_BYTES; ++i)
                d[i] = s[i] < 128 ? s[i] : 0;
        } else {
            for (int i = 0; i < CANVAS_PIXELS; ++i, s += 3)
                TexPutPixelAs<MODE>(destination, i, TexSigned(s[0]), TexSigned(s[1]), TexSigned(s[2]));
        }
    });
}
