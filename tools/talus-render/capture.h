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
#include "player/state.h"
#include "tools/common/offscreen.h"
#include "tools/common/output_file.h"

// Frame k shows the demo at song time k x 16 ms, the frame timer's cadence.
constexpr uint32_t CAPTURE_FRAME_US = 16000;
constexpr uint32_t CAPTURE_RATE = 44100;
// One hour of frames: a capture whose song neither ends nor reaches the end
// order by then stops here.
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
    std::string pcm;     // also keep the 16-bit PCM handed to the encoder; "-" standard output
    std::string log;     // one line per captured frame; "-" standard output
    uint64_t fromUs = 0;
    uint64_t toUs = 0;  // 0: to the end of the demo or the song
    FrameSize size;     // of the frames drawn and encoded
    bool help = false;  // --help or -h: nothing else is looked at
};

extern const char CAPTURE_USAGE[];
extern const char CAPTURE_HELP[];
// Fills options from the command line. False with a one-line reason.
bool CaptureParseOptions(int argc, char** argv, CaptureOptions& options, std::string& error);
// The first frame at or after a song time in microseconds.
uint32_t CaptureFrameAt(uint64_t us);

// The name --png-dir gives frame k, "frame00042.png", and whether a name is
// one of that pattern (five digits or more).
std::string CapturePngName(uint32_t frame);
bool CaptureIsPngName(const std::string& name);

// Why the song's pass stopped before the frame after the last it kept.
enum class CaptureEnd {
    Limit,    // --to, or the hour when no --to is given
    DemoEnd,  // the end order begins
    SongEnd,  // the song has ended (ToolSongEnd), before the end order
};

// What the song's pass leaves for the pictures: the Position word read
// before each frame, up to the first frame not captured.
struct CaptureSong {
    std::vector<uint16_t> positions;
    CaptureEnd end = CaptureEnd::Limit;
};

// Plays the started song in 16 ms steps up to frame `limit`, the end order or
// the song's end, whichever comes first; the 16-bit PCM of the steps from
// frame `first` on goes to each of `pcm`. A song that ends within a step keeps
// that frame and the step's audio up to the end. False with a reason (a write
// failure or a signal).
bool CaptureRunSong(PlayerState& state, uint32_t first, uint32_t limit, const std::vector<ToolOutputFile*>& pcm,
                    CaptureSong& song, std::string& error);

// The capture's outputs. Each file is a ToolOutputFile: a temporary beside
// its name, renamed when the capture is complete, or a device, a FIFO or
// standard output written in place. ffmpeg writes the video, and its own
// messages, into temporaries by name, and reads the PCM from one: the --pcm
// file's, or one of its own beside the video when --pcm is not a file it can
// read back. PNG frames are renamed one by one as they are written, and taken
// back with the folders made for them when the capture fails.
struct CaptureOutputs {
    ToolOutputFile video, encoderLog, encoderPcm, pcm, log;
    std::vector<ToolOutputFile*> pcmFiles;  // what the song's pass writes the PCM to
    std::vector<std::string> frames;        // PNG files written so far
    std::vector<std::string> madeDirs;      // folders made for them, deepest first
};
// Refuses, before any work, what would write over the module or over another
// output: an output that is the same file as the module or as another output,
// --pcm or --log named as a frame of --png-dir, a --png-dir that already holds
// frames (an earlier capture's frames past this one's span would stay among
// them), and "-" for the video or the frames, which need files.
bool CaptureCheckOutputs(const CaptureOptions& options, std::string& error);
// Makes the folders of --png-dir and opens every output.
bool CaptureCreateOutputs(const CaptureOptions& options, CaptureOutputs& outputs, std::string& error);
// Writes frame k as DIR/frame0000k.png, whole or not at all.
bool CaptureWritePng(CaptureOutputs& outputs, const std::string& dir, uint32_t frame, const FrameImage& image,
                     std::string& error);
// Gives every output its name, once the video is finished.
bool CaptureCommitOutputs(CaptureOutputs& outputs, std::string& error);
// Removes every temporary, every frame written and the folders made for them.
// Whether anything written was taken back: false when every output was
// written in place, where nothing can be.
bool CaptureDiscardOutputs(CaptureOutputs& outputs);

// The encoder: Debian's ffmpeg reading raw RGB frames on its stdin.
struct CaptureEncoder {
    pid_t pid = -1;
    int videoFd = -1;
    size_t frameBytes = 0;  // what each frame sends down the pipe
    std::string logPath;  // its stderr, shown when it fails
    std::string outName;  // the video's name as given, for messages; set before the start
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
