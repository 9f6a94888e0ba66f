// Offline rendering into a 16-bit stereo 44100 Hz PCM WAV file, written whole
// or not at all; or streamed, when the output is a pipe or a terminal.
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/sound.h"
#include "tools/common/stop_signal.h"
#include "tools/mxmplay/mxmplay.h"

constexpr uint32_t BLOCK_FRAMES = 16384;
// The data size of a stream whose end is not known when its header leaves:
// the largest a WAV file can say, which readers take as "to the end".
constexpr uint32_t STREAM_FRAMES = (0xFFFFFFFFu - 36) / 4;

uint32_t MxmplayRender(const MxmplayOptions& options, ToolSongEnd& end, PlayerState& state, uint32_t frames,
                       int32_t* mix)
{
    if (options.frames == 0) return end.Render(state, frames, mix);
    MxmRender(frames, mix);
    return frames;
}

static void Put32(uint8_t* at, uint32_t v)
{
    std::memcpy(at, &v, 4);
}

static void Put16(uint8_t* at, uint16_t v)
{
    std::memcpy(at, &v, 2);
}

static void WavHeader(uint8_t (&h)[44], uint32_t frames)
{
    uint32_t dataBytes = frames * 4;
    std::memcpy(h, "RIFF", 4);
    Put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put32(h + 16, 16);
    Put16(h + 20, 1);  // PCM
    Put16(h + 22, 2);
    Put32(h + 24, MXMPLAY_RATE);
    Put32(h + 28, MXMPLAY_RATE * 4);
    Put16(h + 32, 4);
    Put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    Put32(h + 40, dataBytes);
}

int MxmplayRenderWav(const MxmplayOptions& options, PlayerState& state, ToolOutputFile& out)
{
    std::string error;
    uint8_t header[44];
    // A stream gets its true size up front when --frames gives it.
    const bool seekable = out.Seekable();
    WavHeader(header, seekable ? 0 : options.frames != 0 ? options.frames : STREAM_FRAMES);
    bool ok = out.Write(header, sizeof header, error);

    const uint32_t total = options.frames != 0 ? options.frames : MXMPLAY_MAX_FRAMES;
    ToolSongEnd end;
    end.Start(state, options.loops);
    // No larger than the render needs: a short render does not clear and
    // fault in 192 KiB of blocks it never uses.
    const uint32_t blockFrames = total < BLOCK_FRAMES ? total : BLOCK_FRAMES;
    std::vector<int32_t> mix(2 * blockFrames);
    std::vector<int16_t> pcm(2 * blockFrames);
    uint32_t written = 0;
    // A signal stops the render within one block, and the first write that
    // fails stops it at once.
    while (ok && written < total && !end.Ended() && ToolStopSignal() == 0) {
        const uint32_t want = total - written < blockFrames ? total - written : blockFrames;
        const uint32_t n = MxmplayRender(options, end, state, want, mix.data());
        SndConvert(mix.data(), pcm.data(), n * 4);
        ok = out.Write(pcm.data(), sizeof(int16_t) * 2 * n, error);
        written += n;
    }
    if (const int signal = ToolStopSignal(); signal != 0) {
        const bool inPlace = out.InPlace();
        out.Discard();
        std::fprintf(stderr, inPlace ? "mxmplay: interrupted\n" : "mxmplay: interrupted; the partial output was removed\n");
        return 128 + signal;
    }
    if (ok && seekable) {
        WavHeader(header, written);
        ok = out.WriteAt(0, header, sizeof header, error);
    }
    if (ok) ok = out.Commit(error);
    if (!ok) {
        std::fprintf(stderr, "mxmplay: %s\n", error.c_str());
        return 1;
    }
    if (options.frames == 0 && !end.Ended())
        std::fprintf(stderr, "mxmplay: the song did not end within an hour; the render stops there\n");
    return 0;
}
