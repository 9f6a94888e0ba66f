// mxmplay's parts: the options, offline rendering to WAV and live playback.
#pragma once
#include <cstdint>
#include <string>

#include "player/player.h"
#include "tools/common/output_file.h"

constexpr uint32_t MXMPLAY_RATE = 44100;
constexpr uint32_t MXMPLAY_MAX_FRAMES = MXMPLAY_RATE * 3600;  // one hour

struct MxmplayOptions {
    std::string module;  // empty: the embedded song
    std::string wav;     // empty: play live
    uint32_t frames = 0; // 0: until the song first leaves its last order
    uint32_t startOrder = 0;
};

// Follows the song to the moment it first leaves its last order.
struct MxmplayEndWatch {
    uint32_t lastOrder;
    bool seenLast = false;
    // After a render: true once the song has left its last order.
    bool Left(uint32_t order)
    {
        if (order == lastOrder) {
            seenLast = true;
            return false;
        }
        return seenLast;
    }
};

// Renders frames of the started song, one tick at most per call, so that the
// frames of a new order are never mixed into the same block as the old one.
uint32_t MxmplayNextBlock(const PlayerState& state, uint32_t framesLeft);

// Both return the process exit code and print one line on failure: 1 for a
// failure, 128 plus the signal's number when SIGINT or SIGTERM stopped them.
// The render writes into `out`, created by the caller before the module was
// read, and gives it its name only when the whole song is in it.
int MxmplayRenderWav(const MxmplayOptions& options, PlayerState& state, ToolOutputFile& out);
int MxmplayPlayLive(const MxmplayOptions& options, PlayerState& state);
