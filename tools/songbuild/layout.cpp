// The fixed frame of the embedded song, one row per order, pattern and instrument.
#include "tools/songbuild/layout.h"

// clang-format off
const uint8_t SONG_ORDERS[SONG_ORDER_COUNT] = {
    0, 8, 1,          // title
    2, 2, 3, 4,       // main theme
    5, 6, 5, 7,       // middle section
    0, 8, 1,          // intro again, as a breakdown
    5, 6, 5, 7,       // middle section
    2, 2, 3, 4,       // main theme
    5, 6, 5, 7,       // middle section
    2, 2, 3, 4,       // main theme
    2, 2, 3, 4,       // main theme
    9, 9, 9, 9,       // close; the demo stops as the fourth one begins
};

const uint32_t SONG_PATTERN_BYTES[SONG_PATTERNS] = {
    805, 692, 605, 607, 607, 714, 708, 714, 805, 651,
};

constexpr SongEnvelopeShape NONE = {1, 255, 0, 255};

const SongInstrumentFrame SONG_FRAMES[SONG_INSTRUMENTS] = {
    // values loop   end   flags  pitch  fadeout  volume envelope       panning envelope     vibrato
    {2847,   14, 2846, 0x18, -1744,   128, {6, 2, 3, 5},       {6, 255, 1, 3},      false},  // 1
    {1005,    0, 1004, 0x00,     0, 65535, NONE,               NONE,                false},  // 2
    { 360,  331,  359, 0x08, -2994,     0, {7, 2, 0, 255},     NONE,                false},  // 3
    {2094, 1709, 2093, 0x08,  2320, 65535, NONE,               NONE,                false},  // 4
    {6253,   23, 6252, 0x18,   -28,   128, {5, 1, 0, 255},     NONE,                false},  // 5
    { 291,    0,  290, 0x00,     0,     0, {4, 1, 0, 255},     NONE,                false},  // 6
    {2452, 1480, 2451, 0x18, -1024,   254, {2, 0, 0, 255},     NONE,                true},   // 7
    {2601, 1288, 2600, 0x18, -1024,   254, {2, 0, 0, 255},     NONE,                true},   // 8
    {1332,  720, 1331, 0x18, -1024,   254, {2, 0, 0, 255},     NONE,                true},   // 9
    {1808,  801, 1807, 0x18, -1024,   254, {2, 0, 0, 255},     NONE,                true},   // 10
    { 237,    4,  223, 0x18,     0,   128, {5, 255, 0, 255},   {5, 255, 1, 4},      false},  // 11
};
// clang-format on

static_assert(sizeof(SONG_FRAMES) / sizeof(SONG_FRAMES[0]) == SONG_INSTRUMENTS);

bool SongEffectAllowed(uint8_t code)
{
    // F (speed or tempo), H (global volume slide), Z (no handler; fills a pattern
    // to its size), EA and EB (fine volume up and down).
    return code == 0x0F || code == 0x11 || code == 0x23 || code == 0x2E || code == 0x2F;
}
