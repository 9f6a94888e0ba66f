// The radial light: a concentric ramp per channel within a radius.
#include <cmath>

#include "texgen/operators.h"

void TexRadialLight(TextureCanvas* canvas, int centreX, int centreY, int radius,
                    float red, float green, float blue)
{
    // A light of no extent touches nothing (the ramp would divide by zero).
    if (radius <= 0)
        return;
    TexDispatchMode(g_writeMode, [&](auto mode) {
        constexpr char MODE = decltype(mode)::value;
        for (int y = 0; y < CANVAS_SIZE; ++y) {
            for (int x = 0; x < CANVAS_SIZE; ++x) {
                const double dx = x - centreX;
                const double dy = y - centreY;
                const int d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
                if (d > radius)
                    continue;
                // k runs from 1 at the centre to 256 at the rim.
                const int k = static_cast<int>(int64_t{d} * 255 / radius) + 1;
                // A factor above 1 drops the channel below zero before the rim;
                // the low 8 bits wrap it round to bright values, making rings.
                const int r = static_cast<int>(256.0 - red * k) & 255;
                const int g = static_cast<int>(256.0 - green * k) & 255;
                const int b = static_cast<int>(256.0 - blue * k) & 255;
                TexPutPixelAs<MODE>(canvas, y * CANVAS_SIZE + x, r, g, b);
            }
        }
    });
}
