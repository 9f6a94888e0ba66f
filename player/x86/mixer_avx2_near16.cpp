// The 16-bit inner loop for steps below two values per frame with AVX2: two
// loads and dword permutes in place of gathers, and multiply-adds of 16-bit
// pairs in place of 32-bit products; bit-exact with the plain loop. Sound thread.
#include <immintrin.h>

#include "player/x86/avx2.h"
#include "player/x86/avx2_pairs.h"

// As in the 8-bit loop: every position lies on a grid of 1/1024 value and is
// counted in 1/1024 from base, the block's lowest value, r = 1024 x rel + k.
// At below two values per frame rel stays under 15, so the block reads values
// base .. base + 15 as the pairs (p, p + 1): from the dwords of a load at base
// for an even rel, of a load at base + 1 for an odd one. The frames sit in the
// lanes as 0, 1, 4, 5 | 2, 3, 6, 7, the order the output's shuffles take.
__attribute__((target("avx2"))) void MxmMixNearBlocks16Avx2(const uint8_t* data, int32_t last, int64_t pos, int64_t inc,
                                                             int32_t* out, uint32_t blocks, int32_t gainL, int32_t gainR)
{
    const MxmNearRun run = MxmStartNearRun(pos, inc);
    const int32_t s = run.s;
    int64_t low = run.low;
    const __m256i offsets = run.offsets;
    const __m256i fracMask = _mm256_set1_epi32(1023);
    const __m256i unit = _mm256_set1_epi32(1024);
    // v = floor((a (1024 - k) + b k) / 1024) is a + ((b - a) f >> 16) exactly,
    // with f = 64k; |a| x 1024 stays far inside 32 bits.
    const MxmPairGains gains = MxmMakePairGains(gainL, gainR);
    for (uint32_t i = 0; i < blocks; i++) {
        const int64_t base = low >> 10;
        const uint8_t* values = data + 2 * base;
        const __m256i r = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(low & 1023)), offsets);
        const __m256i rel = _mm256_srli_epi32(r, 10);
        const __m256i k = _mm256_and_si256(r, fracMask);
        __m256i pairs;
        if (base + 16 <= last) {
            const __m256i even = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
            const __m256i odd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + 2));
            const __m256i pair = _mm256_srli_epi32(rel, 1);
            // The low bit of rel, moved to the sign, picks the odd load's pair.
            pairs = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(_mm256_permutevar8x32_epi32(even, pair)),
                                                         _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(odd, pair)),
                                                         _mm256_castsi256_ps(_mm256_slli_epi32(rel, 31))));
        } else {
            // The loads would pass the last stored value (the guard): gather
            // the pair of each frame alone.
            pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(values), rel, 2);
        }
        // The weights (1024 - k, k) as one dword: 65536 k - k + 1024.
        const __m256i weights = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(k, 16), k), unit);
        const __m256i v = _mm256_srai_epi32(_mm256_madd_epi16(pairs, weights), 10);
        MxmAddPairs<16>(out, v, gains);
        low += 8 * s;
        out += 16;
    }
}
