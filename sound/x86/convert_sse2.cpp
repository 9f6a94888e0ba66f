// The output clamp eight values at a time with SSE2. Sound thread, or any
// thread of a tool.
#include <emmintrin.h>

#include "sound/convert_simd.h"
#include "sound/sound.h"

// Saturating to 16 bits first keeps every value's side of the clamp, so the
// clamp can follow on the 16-bit values: pack, then a minimum and a maximum.
__attribute__((target("sse2"))) static uint32_t SndClampBlocksSse2(const int32_t* mix, int16_t* out, uint32_t count)
{
    const __m128i high = _mm_set1_epi16(SND_CLAMP), low = _mm_set1_epi16(-SND_CLAMP);
    const uint32_t blocks = count / 8;
    for (uint32_t i = 0; i < blocks; i++) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + 8 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + 8 * i + 4));
        const __m128i clamped = _mm_max_epi16(_mm_min_epi16(_mm_packs_epi32(a, b), high), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i), clamped);
    }
    return blocks * 8;
}

SndClampBlocks SndSimdClampBlocks()
{
    // Asked during static initialisation, before the runtime has necessarily
    // read the processor's features.
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2") ? SndClampBlocksSse2 : nullptr;
}
