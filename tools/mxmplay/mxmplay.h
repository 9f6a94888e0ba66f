// mxmplay's parts: the options, offline rendering to WAV and live playback.
#pragma once
#include <cstdint>
#include <string>

#include "player/player.h"
#include "tools/common/output_file.h"
#include "tools/common/song_end.h"

constexpr uint32_t MXMPLAY_RATE = 44100;
constexpr uint32_t MXMPLAY_MAX_FRAMES = MXMPLAY_RATE * 3600;  // one hour
constexpr uint32_t MXMPLAY_MAX_LOOPS = 1000;

struct MxmplayOptions {
    std::string module;  // empty: the embedded song
    std::string wav;     // empty: play live; "-": standard output
    uint32_t frames = 0; // 0: until the song ends (song_end.h)
    uint32_t loops = 1;  // times the song is played before it ends
    uint32_t startOrder = 0;
};

// Renders up to `frames` frames into `mix`: the song until its end, or with
// --frames exactly that many. Returns how many belong to what is played.
uint32_t MxmplayRender(const MxmplayOptions& options, ToolSongEnd& end, PlayerState& state, uint32_t frames,
                       int32_t* mix);

// Both return the process exit code and print one line on failure: 1 for a
// failure, 128 plus the signal's number when a stop signal ended them.
// The render writes into `out`, created by the caller before the module was
// read, and gives it its name only when the whole song is in it.
int MxmplayRenderWav(const MxmplayOptions& options, PlayerState& state, ToolOutputFile& out);
int MxmplayPlayLive(const MxmplayOptions& options, PlayerState& state);
