// The emboss: brightens each pixel by its difference to a neighbour at a fixed offset.
#include <cstdlib>

#include "texgen/operators.h"

void TexEmboss(TextureCanvas* canvas, int8_t dx, int8_t dy, float gain)
{
    TextureCanvas* scratch = TexNewCanvas();
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        const int ny = TexWrap(y + dy);
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const int index = y * CANVAS_SIZE + x;
            const uint8_t* pixel = canvas->bytes + 3 * index;
            const uint8_t* neighbour = canvas->bytes + 3 * (ny * CANVAS_SIZE + TexWrap(x + dx));
            for (int c = 0; c < 3; ++c) {
                const int own = TexSigned(pixel[c]);
                // A single-precision product and sum, truncated toward zero.
                const float v = static_cast<float>(std::abs(own - TexSigned(neighbour[c]))) * gain +
                                static_cast<float>(own);
                scratch->bytes[3 * index + c] = static_cast<uint8_t>(TexClamp(static_cast<int>(v)));
            }
        }
    }
    TexApply(canvas, scratch);
    TexFreeCanvas(scratch);
}
