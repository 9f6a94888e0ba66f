// Pitch arithmetic: the exponential conversion, periods of notes, the period clamp
// and the period-to-step conversion. Sound thread.
#include "player/internal.h"

// clang-format off
// One table per hexadecimal digit of a pitch value, k = 0..15.
const uint16_t EXP_TABLE_0[16] = {  // 32768 x 2^(-k/3072): 1/256 semitone
    32768, 32761, 32753, 32746, 32738, 32731, 32724, 32716, 32709, 32702, 32694, 32687, 32679, 32672, 32665, 32657,
};
const uint16_t EXP_TABLE_1[16] = {  // 32768 x 2^(-k/192): 1/16 semitone
    32768, 32650, 32532, 32415, 32298, 32182, 32066, 31950, 31835, 31720, 31606, 31492, 31379, 31266, 31153, 31041,
};
const uint16_t EXP_TABLE_2[16] = {  // 32768 x 2^(-k/12): semitones
    32768, 30929, 29193, 27554, 26008, 24548, 23170, 21870, 20643, 19484, 18390, 17358, 16384, 15464, 14596, 13777,
};
const uint32_t EXP_TABLE_3[16] = {  // 6848 x 2^(4(8-k)/3): 16 semitones
    11131415, 4417505, 1753088, 695713, 276094, 109568, 43482, 17256, 6848, 2718, 1078, 428, 170, 67, 27, 11,
};
// clang-format on

uint32_t MxmExpPitch(int32_t x)
{
    uint32_t u = static_cast<uint32_t>(x + 32768) & 0xFFFF;
    // Each product is truncated back to 32 bits before the next factor; the
    // truncations are part of the result.
    uint32_t r = EXP_TABLE_3[u >> 12];
    r = static_cast<uint32_t>((static_cast<uint64_t>(r) * EXP_TABLE_2[(u >> 8) & 15]) >> 15);
    r = static_cast<uint32_t>((static_cast<uint64_t>(r) * EXP_TABLE_1[(u >> 4) & 15]) >> 15);
    r = static_cast<uint32_t>((static_cast<uint64_t>(r) * EXP_TABLE_0[u & 15]) >> 15);
    return r;
}

int32_t MxmClampPeriod(int32_t period)
{
    const MxmHeader& h = g_player->header;
    if (period <= h.periodMin) period = h.periodMin;
    if (period >= h.periodMax) period = h.periodMax;
    return period;
}

int32_t MxmLinearNotePeriod(uint32_t note, int16_t relativePitch)
{
    // 12288 is 48 semitones: note 49 of a sample without relative pitch is 0.
    // The sum is taken in 16 bits and read back signed.
    return static_cast<int16_t>(12288 - ((note - 1) * 256 + static_cast<uint32_t>(relativePitch)));
}

int32_t MxmNotePeriod(uint32_t note, int16_t relativePitch)
{
    int32_t linear = MxmLinearNotePeriod(note, relativePitch);
    if (g_player->header.flags & MXM_LINEAR_FREQUENCIES) return linear;
    return static_cast<int32_t>(MxmExpPitch(-linear));
}

uint16_t MxmPeriodToStep(int32_t period)
{
    uint32_t s;
    if (g_player->header.flags & MXM_LINEAR_FREQUENCIES) {
        s = static_cast<uint32_t>(static_cast<uint64_t>(MxmExpPitch(period)) * 14 / 494);
    } else {
        uint32_t amiga = static_cast<uint32_t>(period);
        // Periods below 100 stand for their own step, which also keeps 0 out of the division.
        s = amiga < 100 ? amiga : AMIGA_STEP_NUMERATOR / amiga;
    }
    // The mixer's step is even and 16 bits wide.
    return static_cast<uint16_t>(s & ~1u);
}
