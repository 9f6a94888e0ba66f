// The output clamp from mix values to 16-bit samples. A file of its own, so
// that the tools which write the song's audio clamp it with this code without
// linking the sound device. Sound thread, or any thread of a tool.
#include "sound/sound.h"

void SndConvert(const int32_t* mix, void* region, DWORD bytes)
{
    int16_t* out = static_cast<int16_t*>(region);
    for (DWORD i = 0; i < bytes / 2; ++i) {
        int32_t v = mix[i];
        if (v > SND_CLAMP) v = SND_CLAMP;
        if (v < -SND_CLAMP) v = -SND_CLAMP;
        out[i] = static_cast<int16_t>(v);
    }
}
