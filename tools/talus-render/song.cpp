// The song's pass over the capture's timeline: the audio of every 16 ms step
// and the song position each frame reads. The player does not depend on the
// pictures, so the whole song is played before the first frame is drawn; each
// frame then reads the position that the live order of things would give it.
#include <cerrno>
#include <cstring>

#include "app/schedule.h"
#include "player/player.h"
#include "sound/sound.h"
#include "tools/common/stop_signal.h"
#include "tools/talus-render/capture.h"

bool CaptureRunSong(uint32_t first, uint32_t limit, CaptureFile& pcm, CaptureSong& song, std::string& error)
{
    // One step is 705 or 706 audio frames.
    int32_t mix[2 * 706];
    int16_t samples[2 * 706];
    song.positions.clear();
    song.reachedEnd = false;
    for (uint32_t k = 0; k < limit; ++k) {
        if (ToolStopSignal() != 0) {
            error = "interrupted";
            return false;
        }
        // Before frame k exactly the audio up to k x 16 ms has been rendered.
        const uint16_t position = MxmGetPosition();
        if (position >> 8 == ORDER_END) {
            song.reachedEnd = true;
            return true;
        }
        song.positions.push_back(position);
        const uint32_t frames = static_cast<uint32_t>(CaptureAudioFramesBefore(k + 1) - CaptureAudioFramesBefore(k));
        MxmRender(frames, mix);
        if (pcm.stream != nullptr && k >= first) {
            // Clamped exactly as the sound output clamps what it hands the device.
            SndConvert(mix, samples, frames * 4);
            if (std::fwrite(samples, 4, frames, pcm.stream) != frames) {
                error = "cannot write " + pcm.path + ": " + std::strerror(errno);
                return false;
            }
        }
    }
    return true;
}
