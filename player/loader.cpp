// MxmLoad: records the player instance, copies the header, turns the offset
// tables into pointers and delta-decodes the sample data in place. Runs before
// the sound thread exists.
#include <cstring>

#include "player/internal.h"
#include "player/player.h"

PlayerState* g_player = nullptr;

// Everything but the tick remainder, which outlives a load.
static void MxmClearState(PlayerState& p)
{
    uint32_t tickRemainder = p.tickRemainder;
    p.globalVolume = 0;
    p.masterVolume.store(0, std::memory_order_relaxed);
    p.syncValue.store(0, std::memory_order_relaxed);
    p.tickCounter = 0;
    p.speed = 0;
    p.newRow = 0;
    p.row.store(0, std::memory_order_relaxed);
    p.patternCursor = nullptr;
    p.patternRows = 0;
    p.orderIndex.store(0, std::memory_order_relaxed);
    p.jumpOrder = 0;
    p.breakRow = 0;
    p.patternDelay = 0;
    p.cellNote = p.cellInstrument = p.cellVolume = p.cellEffect = p.cellParam = 0;
    p.delayedTrigger = 0;
    p.bpm = 0;
    p.tonePortaCell = p.keyOffCell = 0;
    std::memset(&p.header, 0, sizeof p.header);
    for (auto& e : p.instruments) e = nullptr;
    for (auto& e : p.patterns) e = nullptr;
    for (auto& e : p.samples) e = nullptr;
    for (Channel& ch : p.channels) ch = Channel{};
    p.framesToRender = 0;
    p.tickRemainder = tickRemainder;
    p.playing.store(0, std::memory_order_relaxed);
}

static void MxmDecodeDeltas(uint8_t* module, const MxmHeader& h)
{
    uint8_t* data8 = module + h.sampleDataOffset;
    uint8_t acc8 = 0;
    for (uint32_t i = 0; i < h.sample8Size; i++) {
        acc8 = static_cast<uint8_t>(acc8 + data8[i]);
        data8[i] = acc8;
    }
    // The 16-bit stream follows the last 8-bit byte directly, so it may start at
    // an odd address: values are read and written byte by byte.
    uint8_t* data16 = data8 + h.sample8Size;
    uint16_t acc16 = 0;
    for (uint32_t i = 0; i < h.sample16Count; i++) {
        uint8_t* v = data16 + 2 * static_cast<size_t>(i);
        acc16 = static_cast<uint16_t>(acc16 + (v[0] | v[1] << 8));
        v[0] = static_cast<uint8_t>(acc16);
        v[1] = static_cast<uint8_t>(acc16 >> 8);
    }
}

uint32_t MxmLoad(uint8_t* module, PlayerState* state)
{
    g_player = state;
    PlayerState& p = *state;
    MxmClearState(p);
    p.masterVolume.store(64, std::memory_order_relaxed);

    uint32_t magic;
    std::memcpy(&magic, module, sizeof magic);
    if (magic != MXM_MAGIC) return 0;

    std::memcpy(&p.header, module, sizeof p.header);
    // Every entry is converted, unused ones too: those point at the module's first byte.
    for (uint32_t i = 0; i < MXM_MAX_INSTRUMENTS; i++)
        p.instruments[i] = reinterpret_cast<const MxmInstrument*>(module + p.header.instrumentOffsets[i]);
    for (uint32_t i = 0; i < MXM_MAX_PATTERNS; i++) p.patterns[i] = module + p.header.patternOffsets[i];
    for (uint32_t i = 0; i < MXM_MAX_SAMPLES; i++) p.samples[i] = module + p.header.sampleOffsets[i];

    // The bit is cleared in the module itself, so a second load does not decode again.
    MxmHeader* stored = reinterpret_cast<MxmHeader*>(module);
    if (stored->flags & MXM_DELTA_SAMPLES) {
        stored->flags = static_cast<uint16_t>(stored->flags & ~MXM_DELTA_SAMPLES);
        MxmDecodeDeltas(module, p.header);
    }

    MxmBuildWaveTables();
    p.playing.store(0, std::memory_order_release);
    return 1;
}
