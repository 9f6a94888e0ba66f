// Renders the demo's embedded song offline, from order 0 until it first leaves
// its last order (as mxmplay renders it), in calls of 16376 frames.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "data/embedded.h"
#include "player/player.h"

constexpr uint32_t CALL_FRAMES = 16376;

// The song's length in frames: rendered one tick at a time, so that the first
// frame of the order after the last one is found exactly.
static uint32_t SongFrames(PlayerState& state, std::vector<int32_t>& mix)
{
    MxmLoad(g_embeddedModule, &state);
    MxmStart(0);
    uint32_t lastOrder = state.header.orderCount - 1;
    bool seenLast = false;
    uint32_t frames = 0;
    for (;;) {
        uint32_t n = state.tickRemainder < 256 ? 1 : state.tickRemainder / 256;
        if (n > CALL_FRAMES) n = CALL_FRAMES;
        MxmRender(n, mix.data());
        uint32_t order = state.orderIndex.load();
        if (order == lastOrder) seenLast = true;
        if (seenLast && order != lastOrder) break;
        frames += n;
    }
    MxmStop();
    return frames;
}

static uint64_t RenderSong(PlayerState& state, std::vector<int32_t>& mix, uint32_t songFrames)
{
    // A load clears the whole state, the tick timing included, so every run
    // plays the same frames; the samples are decoded by the first load only.
    MxmLoad(g_embeddedModule, &state);
    MxmStart(0);
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t done = 0; done < songFrames; done += CALL_FRAMES) {
        uint32_t n = songFrames - done < CALL_FRAMES ? songFrames - done : CALL_FRAMES;
        MxmRender(n, mix.data());
        // A fold of every value keeps the render honest and checks that it repeats
        // to the bit. Frames are added as 64-bit words into four independent sums,
        // so that the check costs a small part of the render it checks.
        uint64_t sums[4] = {};
        for (uint32_t i = 0; i < n; i++) {
            uint64_t frame;
            std::memcpy(&frame, &mix[2 * static_cast<size_t>(i)], sizeof frame);
            sums[i & 3] += frame;
        }
        uint64_t sum = sums[0] ^ (sums[1] << 1) ^ (sums[2] << 2) ^ (sums[3] << 3);
        hash = (hash ^ sum) * 1099511628211ull;
    }
    MxmStop();
    return hash;
}

static void BM_RenderEmbeddedSong(benchmark::State& bench)
{
    auto state = std::make_unique<PlayerState>();
    if (MxmLoad(g_embeddedModule, state.get()) == 0) {
        bench.SkipWithError("the embedded module does not load");
        return;
    }
    std::vector<int32_t> mix(2 * CALL_FRAMES);
    uint32_t songFrames = SongFrames(*state, mix);
    uint64_t expected = RenderSong(*state, mix, songFrames);
    for (auto _ : bench) {
        uint64_t hash = RenderSong(*state, mix, songFrames);
        if (hash != expected) bench.SkipWithError("the render is not bit-exact from run to run");
    }
    bench.counters["music_s"] = songFrames / 44100.0;
    bench.counters["x_realtime"] = benchmark::Counter(songFrames / 44100.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderEmbeddedSong)->Unit(benchmark::kMillisecond);
