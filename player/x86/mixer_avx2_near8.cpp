// The 8-bit inner loop for steps below two values per frame with AVX2: loads
// and byte shuffles in place of gathers, and multiply-adds of 16-bit pairs in
// place of separate products; bit-exact with the plain loop. Sound thread.
#include <immintrin.h>

#include "player/x86/avx2.h"
#include "player/x86/avx2_pairs.h"

// Every position lies on a grid of 1/1024 value, so within a block of eight
// frames it is counted in 1/1024 from base, the block's lowest value: r = 1024
// x rel + k, with rel the value index above base and k the fraction, f = 64k.
// At below two values per frame rel + 1 stays under 16, so one 16-byte load
// from base holds every value the block reads.
//
// The frames sit in the lanes as 0, 1, 4, 5 | 2, 3, 6, 7: then each half of
// the output (frames 0..3, frames 4..7) is one in-lane shuffle away.
__attribute__((target("avx2"))) void MxmMixNearBlocks8Avx2(const uint8_t* data, int32_t last, int64_t pos, int64_t inc,
                                                            int32_t* out, uint32_t blocks, int32_t gainL, int32_t gainR)
{
    const MxmNearRun run = MxmStartNearRun(pos, inc);
    const int32_t s = run.s;
    int64_t low = run.low;
    const __m256i offsets = run.offsets;
    // With lo = the block's lowest position less 1024 x base (0..1023), a frame
    // at offset o has rel = (o >> 10) + carry and k = lo + (o & 1023) - 1024 x
    // carry, where carry is 1 when lo + (o & 1023) reaches 1024. Everything but
    // the carry is fixed for the run, so a block needs one comparison and no
    // shifts or products for its shuffle control and weights.
    const __m256i offsetValues = _mm256_srli_epi32(offsets, 10);
    const __m256i offsetFracs = _mm256_and_si256(offsets, _mm256_set1_epi32(1023));
    const __m256i carryAbove = _mm256_sub_epi32(_mm256_set1_epi32(1023), offsetFracs);
    // Shuffle control of a frame: bytes 1 and 3 take values rel and rel + 1,
    // bytes 0 and 2 are zero, giving the 16-bit pair (256 a, 256 b).
    const __m256i pairSpread = _mm256_set1_epi32(0x01000100);
    const __m256i pairControl = _mm256_add_epi32(_mm256_mullo_epi32(offsetValues, pairSpread), _mm256_set1_epi32(0x01800080));
    // The same pairs from gathered words, which hold values p - 2 .. p + 1.
    const __m256i gatheredPair = _mm256_setr_epi8(-128, 2, -128, 3, -128, 6, -128, 7, -128, 10, -128, 11, -128, 14, -128, 15,  //
                                                  -128, 2, -128, 3, -128, 6, -128, 7, -128, 10, -128, 11, -128, 14, -128, 15);
    // v = floor((a (1024 - k) + b k) / 1024) is a + ((b - a) f >> 16) exactly;
    // the weights are the pair (1024 - k, k), the 32-bit word 65535 k + 1024.
    const __m256i weightSpread = _mm256_set1_epi32(0xFFFF);
    const __m256i weightBase = _mm256_add_epi32(_mm256_mullo_epi32(offsetFracs, weightSpread), _mm256_set1_epi32(1024));
    const __m256i weightCarry = _mm256_set1_epi32(1024 * 0xFFFF);
    // (v x gain) >> 16 with the 8-bit gain's factor 256 taken out is (v x g) >> 8.
    const MxmPairGains gains = MxmMakePairGains(gainL >> 8, gainR >> 8);
    for (uint32_t i = 0; i < blocks; i++) {
        const int64_t base = low >> 10;
        const int32_t lo = static_cast<int32_t>(low & 1023);
        const __m256i carry = _mm256_cmpgt_epi32(_mm256_set1_epi32(lo), carryAbove);  // -1 or 0
        __m256i pairs;
        if (base + 15 <= last) {
            const __m256i values = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base)));
            pairs = _mm256_shuffle_epi8(values, _mm256_add_epi32(pairControl, _mm256_and_si256(carry, pairSpread)));
        } else {
            // The 16 values would pass the last stored one (the guard): gather
            // the words of values p - 2 .. p + 1 instead (the caller keeps p at 2
            // or more).
            const __m256i rel = _mm256_sub_epi32(offsetValues, carry);
            const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(data + base - 2), rel, 1);
            pairs = _mm256_shuffle_epi8(words, gatheredPair);
        }
        const __m256i weights = _mm256_sub_epi32(_mm256_add_epi32(weightBase, _mm256_set1_epi32(lo * 0xFFFF)),
                                                 _mm256_and_si256(carry, weightCarry));
        // The pairs carry the factor 256 of their bytes' place: 256 x 1024 = 2^18.
        const __m256i v = _mm256_srai_epi32(_mm256_madd_epi16(pairs, weights), 18);
        MxmAddPairs<8>(out, v, gains);
        low += 8 * s;
        out += 16;
    }
}
