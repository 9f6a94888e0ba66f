// The four wave tables of the vibrato, tremolo and auto-vibrato, built at load.
#include <cstring>

#include "player/internal.h"

// clang-format off
// Quarter sine: round(64 x sin(pi x i / 128)) for i = 0..63.
static const int8_t QUARTER_SINE[64] = {
     0,  2,  3,  5,  6,  8,  9, 11, 12, 14, 16, 17, 19, 20, 22, 23,
    24, 26, 27, 29, 30, 32, 33, 34, 36, 37, 38, 39, 41, 42, 43, 44,
    45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 56, 57, 58, 59,
    59, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64,
};
// clang-format on

void MxmBuildWaveTables()
{
    int8_t(&w)[4][256] = g_player->waveTables;
    // Table 0, sine: a rising quarter, its mirror, then the negated half.
    std::memcpy(w[0], QUARTER_SINE, 64);
    w[0][64] = 64;
    for (int k = 1; k < 64; k++) w[0][64 + k] = QUARTER_SINE[64 - k];
    for (int i = 0; i < 128; i++) w[0][128 + i] = static_cast<int8_t>(-w[0][i]);
    // Tables 1 to 3 from an 8-bit counter running down from 0: the ramps are its
    // halved signed value, the square its top bit. Square therefore starts at -64.
    for (int i = 0; i < 256; i++) {
        uint8_t c = static_cast<uint8_t>(-i);
        int8_t x = static_cast<int8_t>(c);
        w[1][i] = static_cast<int8_t>(-(x >> 1));
        w[2][i] = static_cast<int8_t>((c & 128) - 64);
        w[3][i] = static_cast<int8_t>(x >> 1);
    }
}
