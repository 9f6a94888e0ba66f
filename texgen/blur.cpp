// The four-neighbour blur, in place and in scan order.
#include <cstring>

#include "texgen/operators.h"

namespace {

constexpr int LAST_ROW_BYTES = (CANVAS_SIZE - 1) * CANVAS_ROW_BYTES;  // offset of row 255

// max(0, sum >> 2), with the clamp taken first: both round toward minus
// infinity, and a negative sum gives 0 either way.
inline int TexBlurReplace(int sum)
{
    return (sum < 0 ? 0 : sum) >> 2;
}

// Smooths one row in scan order. Each channel's new value is the sum of the
// four neighbours' channels, read signed, shifted right by two (rounding
// toward minus infinity); the pixel's own value takes no part. Left and right
// follow the linear pixel order: `left` holds the previous pixel's channels as
// stored (the last pixel of the row before, already smoothed where that row
// was), and `afterRow` is the pixel that follows the row's last pixel.
template <char MODE>
void TexBlurRow(TextureCanvas* canvas, int row, const uint8_t* above, const uint8_t* below,
                const uint8_t* afterRow, int left[3])
{
    uint8_t* pixels = canvas->bytes + row * CANVAS_ROW_BYTES;

    // Everything but the left neighbour is known before the row starts: the
    // row only writes itself, and each pixel's right neighbour is still
    // unwritten when it is reached.
    uint8_t right[CANVAS_ROW_BYTES];
    std::memcpy(right, pixels + 3, CANVAS_ROW_BYTES - 3);
    std::memcpy(right + CANVAS_ROW_BYTES - 3, afterRow, 3);
    int16_t partial[CANVAS_ROW_BYTES];
    for (int i = 0; i < CANVAS_ROW_BYTES; ++i)
        partial[i] = static_cast<int16_t>(TexSigned(above[i]) + TexSigned(below[i]) + TexSigned(right[i]));

    int l0 = left[0];
    int l1 = left[1];
    int l2 = left[2];
    const int firstPixel = row * CANVAS_SIZE;
    if constexpr (MODE == '=') {
        // Four signed bytes sum to at most 508, so the average is at most 127:
        // only the clamp at 0 can act, and the stored byte reads back as itself.
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const int16_t* t = partial + 3 * x;
            uint8_t* p = pixels + 3 * x;
            l0 = TexBlurReplace(t[0] + l0);
            l1 = TexBlurReplace(t[1] + l1);
            l2 = TexBlurReplace(t[2] + l2);
            p[0] = static_cast<uint8_t>(l0);
            p[1] = static_cast<uint8_t>(l1);
            p[2] = static_cast<uint8_t>(l2);
        }
    } else {
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const int16_t* t = partial + 3 * x;
            const uint8_t* p = pixels + 3 * x;
            TexPutPixelAs<MODE>(canvas, firstPixel + x, (t[0] + l0) >> 2, (t[1] + l1) >> 2, (t[2] + l2) >> 2);
            // The next pixel's left neighbour is this one as now stored.
            l0 = TexSigned(p[0]);
            l1 = TexSigned(p[1]);
            l2 = TexSigned(p[2]);
        }
    }
    left[0] = l0;
    left[1] = l1;
    left[2] = l2;
}

// One pass in three runs: rows 1 to 254, then row 0, then row 255. Row 0
// therefore sees the smoothed row 1 and the not yet smoothed row 255, and
// row 255 sees the smoothed rows 254 and 0.
template <char MODE>
void TexBlurPass(TextureCanvas* canvas)
{
    uint8_t* b = canvas->bytes;
    int left[3];

    // Pixel 256's left neighbour is pixel 255, the end of row 0.
    for (int c = 0; c < 3; ++c)
        left[c] = TexSigned(b[CANVAS_ROW_BYTES - 3 + c]);
    for (int y = 1; y < CANVAS_SIZE - 1; ++y) {
        uint8_t* row = b + y * CANVAS_ROW_BYTES;
        TexBlurRow<MODE>(canvas, y, row - CANVAS_ROW_BYTES, row + CANVAS_ROW_BYTES, row + CANVAS_ROW_BYTES, left);
    }

    // Pixel 0 has no pixel before it; the linear order wraps round to pixel
    // 65535, the end of row 255. Row 0's last pixel is followed by row 1's first.
    for (int c = 0; c < 3; ++c)
        left[c] = TexSigned(b[CANVAS_BYTES - 3 + c]);
    TexBlurRow<MODE>(canvas, 0, b + LAST_ROW_BYTES, b + CANVAS_ROW_BYTES, b + CANVAS_ROW_BYTES, left);

    // Row 255 starts after pixel 65279, the end of row 254; below it is row 0,
    // and its last pixel's right neighbour wraps round to pixel 0.
    for (int c = 0; c < 3; ++c)
        left[c] = TexSigned(b[LAST_ROW_BYTES - 3 + c]);
    TexBlurRow<MODE>(canvas, CANVAS_SIZE - 1, b + LAST_ROW_BYTES - CANVAS_ROW_BYTES, b, b, left);
}

}  // namespace

void TexBlur(TextureCanvas* canvas, int passes)
{
    TexDispatchMode(g_writeMode, [&](auto mode) {
        for (int pass = 0; pass < passes; ++pass)
            TexBlurPass<decltype(mode)::value>(canvas);
    });
}
