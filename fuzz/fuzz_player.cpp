// libFuzzer target: validate, then load, start and render whatever passes.
// Everything the validator accepts must play without a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/player.h"

static PlayerState g_fuzzState;
static int32_t g_mix[2 * 4096];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MxmCheck check = MxmValidate(data, size);
    if (!check.valid) return 0;
    std::vector<uint8_t> module(data, data + size);  // the load writes into it
    g_fuzzState.tickRemainder = 0;
    if (MxmLoad(module.data(), &g_fuzzState) == 0) __builtin_trap();
    MxmSetMasterVolume(data[size - 1]);
    MxmStart(data[size - 2] % g_fuzzState.header.orderCount);
    // About 1.4 s of music: some 70 ticks at 125 BPM.
    for (int call = 0; call < 15; call++) MxmRender(call == 7 ? 1 : 4096, g_mix);
    MxmStop();
    return 0;
}
