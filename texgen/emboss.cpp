// The emboss: brightens each pixel by its difference to a neighbour at a fixed offset.
#include <cstdlib>
#include <cstring>

#include "texgen/operators.h"

void TexEmboss(TextureCanvas* canvas, int8_t dx, int8_t dy, float gain)
{
    TextureCanvas* scratch = TexNewCanvas();
    const int shiftBytes = 3 * TexWrap(dx);
    uint8_t neighbours[CANVAS_ROW_BYTES];
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        const uint8_t* pixels = canvas->bytes + y * CANVAS_ROW_BYTES;
        // The neighbour row turned left by dx pixels, so neighbour i is under pixel i.
        const uint8_t* other = canvas->bytes + TexWrap(y + dy) * CANVAS_ROW_BYTES;
        std::memcpy(neighbours, other + shiftBytes, CANVAS_ROW_BYTES - shiftBytes);
        std::memcpy(neighbours + CANVAS_ROW_BYTES - shiftBytes, other, shiftBytes);

        uint8_t* out = scratch->bytes + y * CANVAS_ROW_BYTES;
        for (int i = 0; i < CANVAS_ROW_BYTES; ++i) {
            const int own = TexSigned(pixels[i]);
            // A single-precision product and sum, truncated toward zero.
            const float v = static_cast<float>(std::abs(own - TexSigned(neighbours[i]))) * gain +
                            static_cast<float>(own);
            out[i] = static_cast<uint8_t>(TexClamp(static_cast<int>(v)));
        }
    }
    TexApply(canvas, scratch);
    TexFreeCanvas(scratch);
}
