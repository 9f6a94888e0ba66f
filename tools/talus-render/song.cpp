// The song's pass over the capture's timeline: the audio of every 16 ms step
// and the song position each frame reads. The player does not depend on the
// pictures, so the whole song is played before the first frame is drawn; each
// frame then reads the position that the live order of things would give it.
#include "app/schedule.h"
#include "player/player.h"
#include "sound/sound.h"
#include "tools/common/song_end.h"
#include "tools/common/stop_signal.h"
#include "tools/talus-render/capture.h"

bool CaptureRunSong(PlayerState& state, uint32_t first, uint32_t limit, const std::vector<ToolOutputFile*>& pcm,
                    CaptureSong& song, std::string& error)
{
    // One step is 705 or 706 audio frames.
    int32_t mix[2 * 706];
    int16_t samples[2 * 706];
    song.positions.clear();
    song.end = CaptureEnd::Limit;
    // The song's end is watched a tick at a time; the player renders the same
    // audio whether a step is rendered whole or cut at its ticks.
    ToolSongEnd songEnd;
    songEnd.Start(state, 1);
    for (uint32_t k = 0; k < limit; ++k) {
        if (ToolStopSignal() != 0) {
            error = "interrupted";
            return false;
        }
        // Before frame k exactly the audio up to k x 16 ms has been rendered.
        const uint16_t position = MxmGetPosition();
        if (position >> 8 == ORDER_END) {
            song.end = CaptureEnd::DemoEnd;
            return true;
        }
        const uint32_t frames = static_cast<uint32_t>(CaptureAudioFramesBefore(k + 1) - CaptureAudioFramesBefore(k));
        const uint32_t played = songEnd.Render(state, frames, mix);
        // A frame shows the song while its step starts within it; the step's
        // audio stops where the song ends.
        if (played > 0) song.positions.push_back(position);
        if (played > 0 && k >= first && !pcm.empty()) {
            // Clamped exactly as the sound output clamps what it hands the device.
            SndConvert(mix, samples, played * 4);
            for (ToolOutputFile* file : pcm)
                if (!file->Write(samples, played * 4, error)) return false;
        }
        if (songEnd.Ended()) {
            song.end = CaptureEnd::SongEnd;
            return true;
        }
    }
    return true;
}
