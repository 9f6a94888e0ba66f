// The two sine displacements: per row and per column, both horizontal.
#include <cmath>
#include <cstring>

#include "texgen/operators.h"

namespace {

// The starting phase is phase / period of a full turn, divided in single
// precision rather than as integers, so any phase shifts the wave.
float TexWaveStart(int period, int phase)
{
    return static_cast<float>(phase) / static_cast<float>(period) * TEX_PI * 2.0f;
}

float TexWaveStep(int period)
{
    return 2.0f * TEX_PI / static_cast<float>(period);
}

int TexWaveShift(float accumulator, int amplitude)
{
    return static_cast<int>(std::sin(static_cast<double>(accumulator)) * amplitude);
}

}  // namespace

void TexWaveRows(TextureCanvas* canvas, int period, int amplitude, int phase)
{
    TextureCanvas* scratch = TexNewCanvas();
    const float step = TexWaveStep(period);
    float accumulator = TexWaveStart(period, phase);
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        const int shift = TexWrap(TexWaveShift(accumulator, amplitude));
        // Row y of the scratch is row y of the canvas rotated left by shift
        // pixels: two straight copies.
        const uint8_t* src = canvas->bytes + y * CANVAS_ROW_BYTES;
        uint8_t* dst = scratch->bytes + y * CANVAS_ROW_BYTES;
        std::memcpy(dst, src + 3 * shift, 3 * (CANVAS_SIZE - shift));
        std::memcpy(dst + 3 * (CANVAS_SIZE - shift), src, 3 * shift);
        accumulator += step;
    }
    TexApply(canvas, scratch);
    TexFreeCanvas(scratch);
}

void TexWaveColumns(TextureCanvas* canvas, int period, int amplitude, int phase)
{
    int sourceColumn[CANVAS_SIZE];
    const float step = TexWaveStep(period);
    float accumulator = TexWaveStart(period, phase);
    for (int x = 0; x < CANVAS_SIZE; ++x) {
        sourceColumn[x] = TexWrap(x + TexWaveShift(accumulator, amplitude));
        accumulator += step;
    }

    TextureCanvas* scratch = TexNewCanvas();
    for (int y = 0; y < CANVAS_SIZE; ++y) {
        const uint8_t* src = canvas->bytes + y * CANVAS_ROW_BYTES;
        uint8_t* dst = scratch->bytes + y * CANVAS_ROW_BYTES;
        for (int x = 0; x < CANVAS_SIZE; ++x) {
            const uint8_t* s = src + 3 * sourceColumn[x];
            dst[3 * x] = s[0];
            dst[3 * x + 1] = s[1];
            dst[3 * x + 2] = s[2];
        }
    }
    TexApply(canvas, scratch);
    TexFreeCanvas(scratch);
}
