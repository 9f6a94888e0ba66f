// Live playback through the audio device; the device's callback thread plays
// the part of the sound thread. The main thread shows a one-line status.
#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <vector>

#include "sound/sound.h"
#include "tools/mxmplay/mxmplay.h"

static std::atomic<bool> g_interrupted{false};

struct LiveState {
    PlayerState* player;
    MxmplayEndWatch watch;
    bool untilEnd;
    uint32_t limit;
    std::atomic<uint32_t> frames{0};  // written by the callback, read by the status line
    std::atomic<bool> finished{false};
    std::vector<int32_t> mix;
};

static void OnInterrupt(int)
{
    g_interrupted = true;
}

static void FillAudio(void* user, Uint8* stream, int length)
{
    LiveState& live = *static_cast<LiveState*>(user);
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    uint32_t wanted = static_cast<uint32_t>(length) / 4;
    uint32_t done = 0;
    while (done < wanted) {
        uint32_t left = wanted - done;
        uint32_t played = live.frames.load(std::memory_order_relaxed);
        if (live.finished || played >= live.limit) {
            live.finished = true;
            for (uint32_t i = 2 * done; i < 2 * wanted; i++) out[i] = 0;
            return;
        }
        uint32_t n = MxmplayNextBlock(*live.player, left < live.limit - played ? left : live.limit - played);
        MxmRender(n, live.mix.data());
        if (live.untilEnd && live.watch.Left(live.player->orderIndex.load())) {
            live.finished = true;
            continue;
        }
        SndConvert(live.mix.data(), out + 2 * done, n * 4);
        done += n;
        live.frames.store(played + n, std::memory_order_relaxed);
    }
}

int MxmplayPlayLive(const MxmplayOptions& options, PlayerState& state)
{
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "mxmplay: no audio: %s\n", SDL_GetError());
        return 1;
    }
    LiveState live;
    live.player = &state;
    live.watch = MxmplayEndWatch{state.header.orderCount - 1};
    live.untilEnd = options.frames == 0;
    live.limit = live.untilEnd ? MXMPLAY_MAX_FRAMES : options.frames;
    live.mix.resize(2 * 16384);
    SDL_AudioSpec want{};
    want.freq = MXMPLAY_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = FillAudio;
    want.userdata = &live;
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        std::fprintf(stderr, "mxmplay: cannot open the audio device: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::signal(SIGINT, OnInterrupt);
    SDL_PauseAudioDevice(device, 0);
    while (!g_interrupted && !live.finished) {
        SDL_Delay(100);
        uint16_t position = MxmGetPosition();
        uint32_t tenths = static_cast<uint32_t>(uint64_t{live.frames.load()} * 10 / MXMPLAY_RATE);
        std::printf("\rorder %3u  row %2u  %u:%02u.%u ", position >> 8, position & 0xFF, tenths / 600,
                    tenths / 10 % 60, tenths % 10);
        std::fflush(stdout);
    }
    SDL_PauseAudioDevice(device, 1);
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    std::printf("\n");
    return 0;
}
