// talus-render's parts: the options, the song's pass over the timeline, the
// output files, the encoder process and the progress line. Main thread only.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/shell.h"
#include "tools/common/frame_size.h"

// Frame k shows the demo at song time k x 16 ms, the frame timer's cadence.
constexpr uint32_t CAPTURE_FRAME_US = 16000;
constexpr uint32_t CAPTURE_RATE = 44100;
// One hour of frames: a song that never reaches the end order stops here.
constexpr uint32_t CAPTURE_MAX_FRAMES = 225000;
// A frame of the capture's size, 3 bytes a pixel.
constexpr size_t CaptureFrameBytes(const FrameSize& size)
{
    return size_t(size.width) * size_t(size.height) * 3;
}

// Audio frames the player has rendered before video frame k: 16 ms is 705.6
// frames at 44100 Hz, so the count is floor(k x 3528 / 5), in integers.
constexpr uint64_t CaptureAudioFramesBefore(uint64_t k)
{
    return k * 3528 / 5;
}

struct CaptureOptions {
    std::string out;     // the video; empty with --png-dir
    std::string pngDir;  // PNG frames instead of a video
    std::string module;  // empty: the embedded song
    std::string pcm;     // also keep the 16-bit PCM handed to the encoder
    std::string log;     // one line per captured frame
    uint64_t fromUs = 0;
    uint64_t toUs = 0;  // 0: to the end of the demo
    FrameSize size;     // of the frames drawn and encoded
};

extern const char CAPTURE_USAGE[];
extern const char CAPTURE_HELP[];
// Fills options from the command line. False with a one-line reason.
bool CaptureParseOptions(int argc, char** argv, CaptureOptions& options, std::string& error);
// The first frame at or after a song time in microseconds.
uint32_t CaptureFrameAt(uint64_t us);

// What the song's pass leaves for the pictures: the Position word read
// before each frame, up to the first frame not captured.
struct CaptureSong {
    std::vector<uint16_t> positions;
    bool reachedEnd = false;  // positions stops where the end order begins
};

// Plays the started song in 16 ms steps up to frame `limit` or the end
// order, whichever comes first; the 16-bit PCM of the steps from frame
// `first` on goes to `pcm` when it is given. False with a reason (a write
// failure or a signal).
struct CaptureFile;
bool CaptureRunSong(uint32_t first, uint32_t limit, CaptureFile& pcm, CaptureSong& song, std::string& error);

// Catches SIGINT and SIGTERM as the tools' stop signals (ToolStopSignal), so
// partial files can be removed, and ignores SIGPIPE (a dead encoder shows as
// a failed write instead).
void CaptureCatchSignals();

// A file written under a temporary name beside its final one and renamed at
// the end, so a failed or interrupted capture leaves nothing half-written
// under the name the user gave.
struct CaptureFile {
    std::string path;    // the final name, as given
    std::string target;  // what the rename replaces: path, or the file its link names
    std::string temp;
    FILE* stream = nullptr;
};
// Creates the temporary file; the suffix keeps the extension tools look at.
// The final name must be a regular file or a new name, as for every tool.
bool CaptureCreate(const std::string& path, const char* suffix, CaptureFile& file, std::string& error);
bool CaptureCommit(CaptureFile& file, std::string& error);
// Removes every temporary file not yet committed.
void CaptureDiscardAll();

// The encoder: Debian's ffmpeg reading raw RGB frames on its stdin.
struct CaptureEncoder {
    pid_t pid = -1;
    int videoFd = -1;
    size_t frameBytes = 0;  // what each frame sends down the pipe
    std::string logPath;  // its stderr, shown when it fails
};
// The program's path found through PATH, or empty.
std::string CaptureFindProgram(const char* name);
std::vector<std::string> CaptureEncoderArguments(const std::string& ffmpeg, const FrameSize& size,
                                                 const std::string& pcmPath, const std::string& outPath);
bool CaptureStartEncoder(const std::vector<std::string>& arguments, const FrameSize& size, const std::string& logPath,
                         CaptureEncoder& encoder, std::string& error);
// An encoder that takes no byte of a frame for this long is taken as hung.
constexpr int CAPTURE_ENCODER_STALL_S = 30;
// Sends a frame of the size the encoder was started with. A stop signal ends
// the wait for the pipe at once, and an encoder that takes nothing for
// CAPTURE_ENCODER_STALL_S is stopped.
bool CaptureEncodeFrame(CaptureEncoder& encoder, const uint8_t* rgb, std::string& error);
// Closes the frame pipe and waits for the file to be finished.
bool CaptureFinishEncoder(CaptureEncoder& encoder, std::string& error);
// Stops an encoder that is still running, after a failure or a signal.
void CaptureAbortEncoder(CaptureEncoder& encoder);

// The progress line on stderr: in place on a terminal, every tenth of the
// capture otherwise.
struct CaptureProgress {
    uint32_t first = 0;
    uint32_t end = 0;
    bool terminal = false;
    int tenthsShown = 0;
    bool lineOpen = false;  // a terminal line not yet ended
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastShown;
};
void CaptureProgressBegin(CaptureProgress& progress, uint32_t first, uint32_t end);
// After frame `frame` (an absolute frame number) has been captured.
void CaptureProgressFrame(CaptureProgress& progress, uint32_t frame);
void CaptureProgressEnd(CaptureProgress& progress);
// Song time of a frame as m:ss.mmm.
std::string CaptureSongTime(uint32_t frame);
