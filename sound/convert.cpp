// The output clamp from mix values to 16-bit samples. A file of its own, so
// that the tools which write the song's audio clamp it with this code without
// linking the sound device. Sound thread, or any thread of a tool.
#include <cstring>

#include "sound/convert_simd.h"
#include "sound/sound.h"

// Read by the converting thread; set at load time, and by tests between conversions.
static SndClampBlocks g_clampBlocks = SndSimdClampBlocks();

bool SndUseSimdConvert(bool on)
{
    g_clampBlocks = on ? SndSimdClampBlocks() : nullptr;
    return g_clampBlocks != nullptr;
}

static int16_t SndClamp(int32_t v)
{
    if (v > SND_CLAMP) v = SND_CLAMP;
    if (v < -SND_CLAMP) v = -SND_CLAMP;
    return static_cast<int16_t>(v);
}

void SndConvert(const int32_t* mix, void* region, DWORD bytes)
{
    int16_t* out = static_cast<int16_t*>(region);
    const DWORD count = bytes / 2;
    DWORD i = g_clampBlocks != nullptr ? g_clampBlocks(mix, out, count) : 0;
    // Blocks of a fixed size, gathered in a local array, are what the compiler
    // turns into vector instructions at the build's level of optimisation: the
    // loop has a known count and cannot write into what it reads.
    constexpr DWORD BLOCK = 16;
    for (; count - i >= BLOCK; i += BLOCK) {
        int16_t block[BLOCK];
        for (DWORD k = 0; k < BLOCK; ++k) block[k] = SndClamp(mix[i + k]);
        std::memcpy(out + i, block, sizeof block);
    }
    for (; i < count; ++i) out[i] = SndClamp(mix[i]);
}
