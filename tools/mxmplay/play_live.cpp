// Live playback through the audio device; the device's callback thread plays
// the part of the sound thread. The main thread shows a one-line status. The
// audio library is loaded here, when playback starts (live_audio_library.h).
//
// The stop signals: SDL_INIT_AUDIO starts SDL's event subsystem, which would
// install handlers of its own that turn both signals into SDL_QUIT events, and
// mxmplay reads no events. Of the two ways out, SDL_HINT_NO_SIGNAL_HANDLERS is
// the one taken: SDL then leaves both signals alone, the handlers main
// installed before SDL_Init stay the only ones from start to end, and SDL_Quit
// resets nothing behind them. Installing ours again after SDL_Init would leave
// a window, while SDL starts and the device opens, in which a signal went to
// SDL's handler and was lost. (SDL also leaves alone a handler that is not the
// default one, but the hint says so rather than relying on it.) The main loop
// waits on the stop signal's descriptor, so it wakes the moment one arrives.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "sound/sound.h"
#include "tools/common/stop_signal.h"
#include "tools/mxmplay/live_audio_library.h"
#include "tools/mxmplay/mxmplay.h"

namespace {

// The audio backends SDL tries in turn (ALSA, JACK, PulseAudio, PipeWire) write
// their own complaints to stderr when they find no card or no server, eight
// lines of ALSA's alone on a machine without sound; mxmplay says in one line of
// its own what came of it. While SDL starts and opens the device, fd 2 points
// at /dev/null, and it is restored before mxmplay writes anything.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr()
    {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

}  // namespace

struct LiveState {
    PlayerState* player;
    const MxmplayOptions* options;
    ToolSongEnd end;
    uint32_t limit;
    std::atomic<uint32_t> frames{0};  // written by the callback, read by the status line
    std::atomic<bool> finished{false};
    std::vector<int32_t> mix;
};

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
        uint32_t n = left < live.limit - played ? left : live.limit - played;
        if (n > 16384) n = 16384;
        const uint32_t got = MxmplayRender(*live.options, live.end, *live.player, n, live.mix.data());
        if (got < n) live.finished = true;
        n = got;
        SndConvert(live.mix.data(), out + 2 * done, n * 4);
        done += n;
        live.frames.store(played + n, std::memory_order_relaxed);
    }
}

int MxmplayPlayLive(const MxmplayOptions& options, PlayerState& state)
{
    MxmplayAudioLibrary sdl;
    std::string error;
    if (!MxmplayLoadAudioLibrary(sdl, error)) {
        std::fprintf(stderr, "mxmplay: no audio: %s\n", error.c_str());
        return 1;
    }
    sdl.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    LiveState live;
    live.player = &state;
    live.options = &options;
    live.end.Start(state, options.loops);
    live.limit = options.frames == 0 ? MXMPLAY_MAX_FRAMES : options.frames;
    live.mix.resize(2 * 16384);
    SDL_AudioSpec want{};
    want.freq = MXMPLAY_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = FillAudio;
    want.userdata = &live;

    bool started;
    SDL_AudioDeviceID device = 0;
    {
        QuietStderr quiet;
        started = sdl.init(SDL_INIT_AUDIO) == 0;
        if (started) device = sdl.openAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (!started) {
        std::fprintf(stderr, "mxmplay: no audio: %s\n", sdl.getError());
        return 1;
    }
    if (device == 0) {
        std::fprintf(stderr, "mxmplay: cannot open the audio device: %s\n", sdl.getError());
        sdl.quit();
        return 1;
    }

    if (ToolStopSignal() == 0) sdl.pauseAudioDevice(device, 0);
    pollfd wake{ToolStopSignalFd(), POLLIN, 0};
    bool status = false;      // a status line is shown and not yet ended
    bool statusGone = false;  // its output failed: no more of it
    while (ToolStopSignal() == 0 && !live.finished) {
        // Wakes on a stop signal at once, else every 100 ms for the status.
        if (wake.fd >= 0) {
            poll(&wake, 1, 100);
        } else {
            sdl.delay(100);
        }
        if (ToolStopSignal() != 0) break;
        uint16_t position = MxmGetPosition();
        uint32_t tenths = static_cast<uint32_t>(uint64_t{live.frames.load()} * 10 / MXMPLAY_RATE);
        // A status line nobody reads any more (a closed pipe) is given up;
        // the playback goes on.
        if (!statusGone) {
            std::printf("\rorder %3u  row %2u  %u:%02u.%u ", position >> 8, position & 0xFF, tenths / 600,
                        tenths / 10 % 60, tenths % 10);
            statusGone = std::fflush(stdout) != 0;
            status = !statusGone;
        }
    }
    sdl.pauseAudioDevice(device, 1);
    sdl.closeAudioDevice(device);
    sdl.quit();
    // The status line ends before anything else is said.
    if (status) {
        std::printf("\n");
        std::fflush(stdout);
    }
    if (const int signal = ToolStopSignal(); signal != 0) {
        std::fprintf(stderr, "mxmplay: interrupted\n");
        return 128 + signal;
    }
    if (options.frames == 0 && !live.end.Ended())
        std::fprintf(stderr, "mxmplay: the song did not end within an hour; the playback stops there\n");
    return 0;
}
