// The four-neighbour blur, in place and in scan order.
#include "texgen/operators.h"

namespace {

constexpr int LAST_ROW = CANVAS_PIXELS - CANVAS_SIZE;  // index of row 255's first pixel

// Smooths pixel p from its four neighbours, stored at once so the pixels after
// it in the same pass see the new value. The pixel's own value takes no part.
inline void TexBlurPixel(TextureCanvas* canvas, int p, int above, int below, int left, int right,
                         char mode)
{
    const uint8_t* b = canvas->bytes;
    int sum[3];
    for (int c = 0; c < 3; ++c) {
        sum[c] = TexSigned(b[3 * above + c]) + TexSigned(b[3 * below + c]) +
                 TexSigned(b[3 * left + c]) + TexSigned(b[3 * right + c]);
    }
    // An arithmetic shift, rounding toward minus infinity.
    TexPutPixelMode(canvas, p, sum[0] >> 2, sum[1] >> 2, sum[2] >> 2, mode);
}

void TexBlurPass(TextureCanvas* canvas, char mode)
{
    // Rows 1 to 254 first; left and right follow the linear order, so a row's
    // first pixel takes the previous row's last pixel as its left neighbour.
    for (int p = CANVAS_SIZE; p < LAST_ROW; ++p)
        TexBlurPixel(canvas, p, p - CANVAS_SIZE, p + CANVAS_SIZE, p - 1, p + 1, mode);

    // Then row 0, whose upper neighbour is row 255, not yet smoothed in this
    // pass. Pixel 0 has no pixel before it; the linear order wraps round to
    // the last pixel of the canvas.
    for (int p = 0; p < CANVAS_SIZE; ++p) {
        const int left = p == 0 ? CANVAS_PIXELS - 1 : p - 1;
        TexBlurPixel(canvas, p, p + LAST_ROW, p + CANVAS_SIZE, left, p + 1, mode);
    }

    // Last row 255, whose lower neighbour is the freshly smoothed row 0; the
    // last pixel's right neighbour wraps round to pixel 0.
    for (int p = LAST_ROW; p < CANVAS_PIXELS; ++p) {
        const int right = p == CANVAS_PIXELS - 1 ? 0 : p + 1;
        TexBlurPixel(canvas, p, p - CANVAS_SIZE, p - LAST_ROW, p - 1, right, mode);
    }
}

}  // namespace

void TexBlur(TextureCanvas* canvas, int passes)
{
    const char mode = g_writeMode;
    for (int pass = 0; pass < passes; ++pass)
        TexBlurPass(canvas, mode);
}
