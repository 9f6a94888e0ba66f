// The mixer's inner loops eight frames at a time with AVX2, for processors that
// have it; the results are those of the plain loops to the bit. Sound thread.
#include <immintrin.h>

#include "player/mixer_simd.h"

// Positions of eight frames as two sets of four 64-bit lanes: even frames in
// one, odd frames in the other, so that taking the high halves of the one and
// the low halves of the other (a 32-bit blend) gives frames 0..7 in order.
struct MxmLanes {
    __m256i even, odd, advance;
};

__attribute__((target("avx2"))) static MxmLanes MxmStartLanes(int64_t pos, int64_t inc)
{
    MxmLanes lanes;
    lanes.even = _mm256_setr_epi64x(pos, pos + 2 * inc, pos + 4 * inc, pos + 6 * inc);
    lanes.odd = _mm256_add_epi64(lanes.even, _mm256_set1_epi64x(inc));
    lanes.advance = _mm256_set1_epi64x(8 * inc);
    return lanes;
}

// Integer parts (value indices) and the top 16 bits of the fractions of frames 0..7.
__attribute__((target("avx2"))) static void MxmSplitLanes(const MxmLanes& lanes, __m256i& index, __m256i& frac)
{
    index = _mm256_blend_epi32(_mm256_srli_epi64(lanes.even, 32), lanes.odd, 0xAA);
    frac = _mm256_and_si256(_mm256_blend_epi32(_mm256_srli_epi64(lanes.even, 16), _mm256_slli_epi64(lanes.odd, 16), 0xAA),
                            _mm256_set1_epi32(0xFFFF));
}

// Adds eight frames of left and right values to the interleaved output.
__attribute__((target("avx2"))) static void MxmAccumulate(int32_t* out, __m256i left, __m256i right)
{
    __m256i lo = _mm256_unpacklo_epi32(left, right);  // frames 0, 1 | 4, 5
    __m256i hi = _mm256_unpackhi_epi32(left, right);  // frames 2, 3 | 6, 7
    __m256i* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_add_epi32(_mm256_loadu_si256(o), _mm256_permute2x128_si256(lo, hi, 0x20)));
    _mm256_storeu_si256(o + 1, _mm256_add_epi32(_mm256_loadu_si256(o + 1), _mm256_permute2x128_si256(lo, hi, 0x31)));
}

// The eight 8-bit frames' interpolated values from the 32-bit words that hold
// values p and p + 1 in their top two bytes.
__attribute__((target("avx2"))) static __m256i MxmInterpolateWords8(__m256i word, __m256i frac)
{
    __m256i a = _mm256_srai_epi32(_mm256_slli_epi32(word, 8), 24);
    __m256i b = _mm256_srai_epi32(word, 24);
    return _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(b, a), frac), 16));
}

// The 8-bit gains carry the factor 256, so (v x gain) >> 16 is (v x gain / 256) >> 8.
__attribute__((target("avx2"))) static void MxmAccumulate8(int32_t* out, __m256i v, __m256i gl, __m256i gr)
{
    MxmAccumulate(out, _mm256_srai_epi32(_mm256_mullo_epi32(v, gl), 8), _mm256_srai_epi32(_mm256_mullo_epi32(v, gr), 8));
}

// Below two values per frame, on the 1/1024 grid that every position keeps,
// eight frames lie within 16 stored values: one load and a byte shuffle fetch
// them, far cheaper than a gather. Positions are counted in 1/1024 value from
// the lowest value of the block (base), so that they fit 32-bit lanes.
__attribute__((target("avx2"))) static void MxmMixNearBlocks8(const uint8_t* data, int32_t last, int64_t pos, int64_t inc,
                                                               int32_t* out, uint32_t blocks, __m256i gl, __m256i gr)
{
    int32_t s = static_cast<int32_t>(inc >> 22);
    // The block's lowest position: its first frame forwards, its last backwards.
    int32_t low = static_cast<int32_t>(pos >> 22) + (s < 0 ? 7 * s : 0);
    __m256i offsets = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(s)),
                                       _mm256_set1_epi32(s < 0 ? -7 * s : 0));
    __m256i fracMask = _mm256_set1_epi32(0xFFFF);
    // Shuffle control per frame: bytes 0 and 1 zero, bytes 2 and 3 the values
    // rel and rel + 1, the layout of the gathered words.
    __m256i control = _mm256_set1_epi32(0x01008080);
    for (uint32_t i = 0; i < blocks; i++) {
        int32_t base = low >> 10;
        __m256i r = _mm256_add_epi32(_mm256_set1_epi32(low & 1023), offsets);
        // r << 6: the value index above base in the high half, the top 16 bits of
        // the fraction in the low half.
        __m256i shifted = _mm256_slli_epi32(r, 6);
        __m256i frac = _mm256_and_si256(shifted, fracMask);
        __m256i word;
        if (base + 15 <= last) {
            __m256i rel = _mm256_andnot_si256(fracMask, shifted);
            __m256i select = _mm256_add_epi32(_mm256_or_si256(rel, _mm256_slli_epi32(rel, 8)), control);
            __m256i values = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base)));
            word = _mm256_shuffle_epi8(values, select);
        } else {
            // The 16 values would pass the last stored one (the guard): gather
            // the words of values p - 2 .. p + 1 as the far loop does.
            word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(data + base - 2), _mm256_srli_epi32(r, 10), 1);
        }
        MxmAccumulate8(out, MxmInterpolateWords8(word, frac), gl, gr);
        low += 8 * s;
        out += 16;
    }
}

__attribute__((target("avx2"))) uint32_t MxmMixBlocks8Avx2(const uint8_t* data, int32_t last, int64_t& pos, int64_t inc,
                                                            int32_t*& out, uint32_t count, int32_t gainL, int32_t gainR)
{
    __m256i gl = _mm256_set1_epi32(gainL >> 8), gr = _mm256_set1_epi32(gainR >> 8);
    uint32_t blocks = count / 8;
    constexpr int64_t GRID = (int64_t{1} << 22) - 1;
    if (inc > -(int64_t{2} << 32) && inc < (int64_t{2} << 32) && (pos & GRID) == 0) {
        MxmMixNearBlocks8(data, last, pos, inc, out, blocks, gl, gr);
    } else {
        // Each frame reads the 32-bit word of values p - 2 .. p + 1 (the caller
        // keeps p at 2 or more); a and b are its top two bytes.
        const int* base = reinterpret_cast<const int*>(data - 2);
        MxmLanes lanes = MxmStartLanes(pos, inc);
        for (uint32_t i = 0; i < blocks; i++) {
            __m256i index, frac;
            MxmSplitLanes(lanes, index, frac);
            MxmAccumulate8(out + 16 * static_cast<size_t>(i), MxmInterpolateWords8(_mm256_i32gather_epi32(base, index, 1), frac),
                           gl, gr);
            lanes.even = _mm256_add_epi64(lanes.even, lanes.advance);
            lanes.odd = _mm256_add_epi64(lanes.odd, lanes.advance);
        }
    }
    pos += static_cast<int64_t>(blocks) * 8 * inc;
    out += 16 * static_cast<size_t>(blocks);
    return blocks * 8;
}

__attribute__((target("avx2"))) uint32_t MxmMixBlocks16Avx2(const uint8_t* data, int64_t& pos, int64_t inc, int32_t*& out,
                                                             uint32_t count, int32_t gainL, int32_t gainR)
{
    // One 32-bit word holds values p and p + 1.
    const int* base = reinterpret_cast<const int*>(data);
    MxmLanes lanes = MxmStartLanes(pos, inc);
    __m256i gl = _mm256_set1_epi32(gainL), gr = _mm256_set1_epi32(gainR);
    __m256i lowByte = _mm256_set1_epi32(0xFF);
    uint32_t blocks = count / 8;
    for (uint32_t i = 0; i < blocks; i++) {
        __m256i index, frac;
        MxmSplitLanes(lanes, index, frac);
        __m256i word = _mm256_i32gather_epi32(base, index, 2);
        __m256i a = _mm256_srai_epi32(_mm256_slli_epi32(word, 16), 16);
        __m256i b = _mm256_srai_epi32(word, 16);
        // (b - a) x frac needs 33 bits; split frac into its bytes:
        // floor((256 x d x fh + d x fl) / 65536) = floor((d x fh + floor(d x fl / 256)) / 256).
        __m256i d = _mm256_sub_epi32(b, a);
        __m256i high = _mm256_mullo_epi32(d, _mm256_srli_epi32(frac, 8));
        __m256i low = _mm256_srai_epi32(_mm256_mullo_epi32(d, _mm256_and_si256(frac, lowByte)), 8);
        __m256i v = _mm256_add_epi32(a, _mm256_srai_epi32(_mm256_add_epi32(high, low), 8));
        MxmAccumulate(out, _mm256_srai_epi32(_mm256_mullo_epi32(v, gl), 16), _mm256_srai_epi32(_mm256_mullo_epi32(v, gr), 16));
        lanes.even = _mm256_add_epi64(lanes.even, lanes.advance);
        lanes.odd = _mm256_add_epi64(lanes.odd, lanes.advance);
        out += 16;
    }
    pos += static_cast<int64_t>(blocks) * 8 * inc;
    return blocks * 8;
}

bool MxmHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
