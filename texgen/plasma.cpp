// The plasma generator: a sine along x plus a cosine along y.
#include <cmath>

#include "texgen/operators.h"

void TexPlasma(TextureCanvas* canvas, int periodX, int periodY, int ampX, int ampY,
               int offsetX, int offsetY, float red, float green, float blue)
{
    const float stepX = 2.0f * TEX_PI / static_cast<float>(periodX);
    const float stepY = 2.0f * TEX_PI / static_cast<float>(periodY);

    // The phases grow by repeated single-precision addition, so after a whole
    // period they fall just short of 2 pi (with period 64, entry 64 is one
    // below entry 0).
    int alongX[CANVAS_SIZE];
    int alongY[CANVAS_SIZE];
    float px = 0.0f;
    float py = 0.0f;
    for (int i = 0; i < CANVAS_SIZE; ++i) {
        alongX[i] = static_cast<int>((std::sin(static_cast<double>(px)) + 1.0) * ampX);
        alongY[i] = static_cast<int>((std::cos(static_cast<double>(py)) + 1.0) * ampY);
        px += stepX;
        py += stepY;
    }

    // Each pixel is written once and reads only itself, so the visiting order
    // does not change the result; rows in the outer loop keep the stores sequential.
    const char mode = g_writeMode;
    for (int j = 0; j < CANVAS_SIZE; ++j) {
        const int rowBase = TexWrap(j + offsetY) * CANVAS_SIZE;
        for (int i = 0; i < CANVAS_SIZE; ++i) {
            const int c = TexClamp((alongX[i] + alongY[j]) / 2);
            // float times int is a single-precision product, as the colour
            // factors are meant to be applied.
            TexPutPixelMode(canvas, rowBase + TexWrap(i + offsetX),
                            static_cast<int>(red * c), static_cast<int>(green * c),
                            static_cast<int>(blue * c), mode);
        }
    }
}
