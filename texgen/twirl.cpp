// The twirl: a rotation about a centre by an angle that falls off with distance.
#include <cmath>

#include "texgen/operators.h"

void TexTwirl(TextureCanvas* canvas, int centreX, int centreY, int radius, float turns)
{
    const float r = static_cast<float>(radius);
    const float q = r / turns;
    const double twoPi = 2.0f * TEX_PI;

    TextureCanvas* scratch = TexNewCanvas();
    uint8_t* dst = scratch->bytes;
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        for (int x = 0; x < CANVAS_SIZE; ++x, dst += 3) {
            const int dx = x - centreX;
            const int dy = y - centreY;
            const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
            int srcX = x;
            int srcY = y;
            // The centre itself always maps to itself, whatever the angle; taking
            // it out here also keeps a zero radius from turning 0 / 0 into a pixel.
            if (!(d > r) && d != 0.0) {
                const double t = (r - d) * (r - d) / r;
                const double theta = twoPi * t / q;
                const double c = std::cos(theta);
                const double s = std::sin(theta);
                srcX = TexWrap(static_cast<int>(c * dx - s * dy + centreX));
                srcY = TexWrap(static_cast<int>(s * dx + c * dy + centreY));
            }
            const uint8_t* src = canvas->bytes + 3 * (srcY * CANVAS_SIZE + srcX);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    }
    TexApply(canvas, scratch);
    TexFreeCanvas(scratch);
}
