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

    // The colour of each level c = 0..255. float times int is a
    // single-precision product: 0.445f * 200 gives 89, not 88.
    int levelRed[256];
    int levelGreen[256];
    int levelBlue[256];
    for (int c = 0; c < 256; ++c) {
        levelRed[c] = static_cast<int>(red * c);
        levelGreen[c] = static_cast<int>(green * c);
        levelBlue[c] = static_cast<int>(blue * c);
    }

    // Each pixel is written once and reads only itself, so the visiting order
    // does not change the result; rows in the outer loop keep the stores sequential.
    TexDispatchMode(g_writeMode, [&](auto mode) {
        constexpr char MODE = decltype(mode)::value;
        if constexpr (MODE == '=') {
            // Replacing needs only the clamped bytes of each level.
            uint8_t level[256][3];
            for (int c = 0; c < 256; ++c) {
                level[c][0] = static_cast<uint8_t>(TexClamp(levelRed[c]));
                level[c][1] = static_cast<uint8_t>(TexClamp(levelGreen[c]));
                level[c][2] = static_cast<uint8_t>(TexClamp(levelBlue[c]));
            }
            for (int j = 0; j < CANVAS_SIZE; ++j) {
                uint8_t* row = canvas->bytes + TexWrap(j + offsetY) * CANVAS_ROW_BYTES;
                for (int i = 0; i < CANVAS_SIZE; ++i) {
                    const uint8_t* colour = level[TexClamp((alongX[i] + alongY[j]) / 2)];
                    uint8_t* p = row + 3 * TexWrap(i + offsetX);
                    p[0] = colour[0];
                    p[1] = colour[1];
                    p[2] = colour[2];
                }
            }
        } else {
            for (int j = 0; j < CANVAS_SIZE; ++j) {
                const int rowBase = TexWrap(j + offsetY) * CANVAS_SIZE;
                for (int i = 0; i < CANVAS_SIZE; ++i) {
                    const int c = TexClamp((alongX[i] + alongY[j]) / 2);
                    TexPutPixelAs<MODE>(canvas, rowBase + TexWrap(i + offsetX), levelRed[c],
                                        levelGreen[c], levelBlue[c]);
                }
            }
        }
    });
}
