// The mipmap levels GLU would make for a power-of-two image: each texel the mean of a 2x2 block of the level above, in integers and rounded, so the levels match the desktop build's to the bit.
#include <cstddef>

#include "layer.h"

void WebGlHalveImage(const uint8_t* src, int width, int height, int channels, int srcStride, uint8_t* dst)
{
    for (int y = 0; y < height / 2; ++y) {
        const uint8_t* top = src + static_cast<std::ptrdiff_t>(2 * y) * srcStride;
        const uint8_t* bottom = top + srcStride;
        for (int x = 0; x < width / 2; ++x, top += 2 * channels, bottom += 2 * channels)
            for (int c = 0; c < channels; ++c)
                *dst++ = static_cast<uint8_t>((top[c] + top[c + channels] + bottom[c] + bottom[c + channels] + 2) / 4);
    }
}
