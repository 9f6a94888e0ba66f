// libFuzzer target: import the input as an XM file; whatever the importer
// returns must pass MxmValidate and play without a fault. A refusal is fine,
// a crash, a hang or a module the validator rejects is not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/player.h"
#include "tools/xmimport/xm_import.h"

static PlayerState g_fuzzState;
static int32_t g_mix[2 * 4096];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> module;
    std::vector<std::string> losses;
    std::string error;
    if (!XmImport(data, size, module, losses, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    if (!MxmValidate(module.data(), module.size()).valid) __builtin_trap();
    for (const std::string& line : losses)
        if (line.empty() || line.find('\n') != std::string::npos) __builtin_trap();
    g_fuzzState.tickRemainder = 0;
    if (MxmLoad(module.data(), &g_fuzzState) == 0) __builtin_trap();
    MxmStart(0);
    // About a second of music: some 50 ticks at 125 BPM.
    for (int call = 0; call < 11; call++) MxmRender(4096, g_mix);
    MxmStop();
    return 0;
}
