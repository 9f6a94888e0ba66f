// The render loop (sound thread) and the control calls (main thread).
#include <cstring>

#include "player/internal.h"
#include "player/player.h"

// 44100 frames x 32000: one tick lasts 2.5 / bpm seconds, counted in 1/256 frame.
constexpr uint32_t TICK_TIME_NUMERATOR = 1411200000;

void MxmRender(uint32_t frames, int32_t* out)
{
    PlayerState* state = g_player;
    if (state == nullptr || state->playing.load(std::memory_order_acquire) == 0) {
        // Stopped: silence, and the song and its tick timing stand still.
        if (state != nullptr) state->framesToRender = frames;
        std::memset(out, 0, 2 * sizeof(int32_t) * frames);
        return;
    }
    PlayerState& p = *state;
    p.framesToRender = frames;
    while (p.framesToRender != 0) {
        if (p.tickRemainder < 256) {
            MxmTick();
            // A tempo of 0 cannot come from the effects; a header that holds one
            // is read as the slowest tempo, 1, rather than dividing by zero.
            uint32_t bpm = p.bpm != 0 ? p.bpm : 1;
            p.tickRemainder += TICK_TIME_NUMERATOR / (bpm * 50);
        }
        uint32_t chunk = p.tickRemainder / 256;
        if (chunk > p.framesToRender) chunk = p.framesToRender;
        p.tickRemainder -= chunk * 256;
        p.framesToRender -= chunk;
        out = MxmMixChunk(chunk, out);
    }
}

void MxmStart(uint32_t order)
{
    PlayerState* state = g_player;
    // Without a loaded module the header copy is all zero (no orders, no
    // patterns, tempo 0): the start is ignored and the player stays stopped.
    if (state == nullptr || state->header.magic != MXM_MAGIC) return;
    PlayerState& p = *state;
    if (p.playing.load(std::memory_order_relaxed) != 0) return;
    p.jumpOrder = order;
    p.orderIndex.store(order, std::memory_order_relaxed);
    p.row.store(0, std::memory_order_relaxed);
    for (uint32_t c = 0; c < MXM_MAX_CHANNELS; c++) {
        p.channels[c] = Channel{};
        p.channels[c].pan = p.header.channelPan[c];
    }
    p.globalVolume = 64;
    p.breakRow = 0;
    p.syncValue.store(0, std::memory_order_relaxed);
    p.speed = p.header.initialSpeed;
    p.tickCounter = static_cast<uint8_t>(p.speed - 1);
    p.bpm = p.header.initialBpm;
    // Last: the sound thread sees everything above once it sees the count.
    p.playing.fetch_add(1, std::memory_order_release);
}

void MxmStop()
{
    PlayerState* state = g_player;
    if (state == nullptr) return;
    if (state->playing.load(std::memory_order_relaxed) != 0) state->playing.fetch_sub(1, std::memory_order_release);
}

uint16_t MxmGetPosition()
{
    const PlayerState* state = g_player;
    if (state == nullptr) return 0;
    // The two bytes are read separately and may come from consecutive ticks.
    uint32_t order = state->orderIndex.load(std::memory_order_acquire);
    uint32_t row = state->row.load(std::memory_order_acquire);
    return static_cast<uint16_t>((order & 0xFF) << 8 | (row & 0xFF));
}

void MxmSetMasterVolume(uint8_t volume)
{
    // The volume product is held in 8 bits: from 128 on it would wrap to silence.
    if (volume > 127) volume = 127;
    if (g_player != nullptr) g_player->masterVolume.store(volume, std::memory_order_release);
}

uint8_t MxmGetSync()
{
    return g_player != nullptr ? g_player->syncValue.load(std::memory_order_acquire) : 0;
}
