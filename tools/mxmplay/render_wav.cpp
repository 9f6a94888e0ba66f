// Offline rendering into a 16-bit stereo 44100 Hz PCM WAV file, written whole
// or not at all.
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/sound.h"
#include "tools/common/stop_signal.h"
#include "tools/mxmplay/mxmplay.h"

constexpr uint32_t BLOCK_FRAMES = 16376;

uint32_t MxmplayNextBlock(const PlayerState& state, uint32_t framesLeft)
{
    // With less than a frame of the tick left the next render ticks first: one
    // frame, so that a change of order shows before more of it is mixed.
    uint32_t n = state.tickRemainder < 256 ? 1 : state.tickRemainder / 256;
    if (n > BLOCK_FRAMES) n = BLOCK_FRAMES;
    return n < framesLeft ? n : framesLeft;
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
    WavHeader(header, 0);
    bool ok = out.Write(header, sizeof header, error);

    bool untilEnd = options.frames == 0;
    uint32_t total = untilEnd ? MXMPLAY_MAX_FRAMES : options.frames;
    MxmplayEndWatch watch{state.header.orderCount - 1};
    // No larger than the render needs: a short render does not clear and
    // fault in 192 KiB of blocks it never uses.
    const uint32_t blockFrames = total < BLOCK_FRAMES ? total : BLOCK_FRAMES;
    std::vector<int32_t> mix(2 * blockFrames);
    std::vector<int16_t> pcm(2 * blockFrames);
    uint32_t written = 0;
    // A block is one tick at most, a few milliseconds of work: a signal stops
    // the render within one, and the first write that fails stops it at once.
    while (ok && written < total && ToolStopSignal() == 0) {
        uint32_t n = MxmplayNextBlock(state, total - written);
        MxmRender(n, mix.data());
        if (untilEnd && watch.Left(state.orderIndex.load())) break;
        SndConvert(mix.data(), pcm.data(), n * 4);
        ok = out.Write(pcm.data(), sizeof(int16_t) * 2 * n, error);
        written += n;
    }
    if (const int signal = ToolStopSignal(); signal != 0) {
        out.Discard();
        std::fprintf(stderr, "mxmplay: interrupted; the partial output was removed\n");
        return 128 + signal;
    }
    if (ok) {
        WavHeader(header, written);
        ok = out.WriteAt(0, header, sizeof header, error) && out.Commit(error);
    }
    if (!ok) {
        std::fprintf(stderr, "mxmplay: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
