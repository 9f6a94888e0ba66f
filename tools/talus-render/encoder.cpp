// The encoder process: ffmpeg reads raw RGB frames from a pipe and the PCM
// from a file, and writes H.264 and AAC into an MP4 file.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/talus-render/capture.h"

extern char** environ;

std::string CaptureFindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::vector<std::string> CaptureEncoderArguments(const std::string& ffmpeg, const FrameSize& size,
                                                 const std::string& pcmPath, const std::string& outPath)
{
    return {
        ffmpeg, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        // The frames, top row first, at the frame timer's 62.5 per second.
        "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", FrameSizeText(size), "-framerate", "125/2", "-i", "pipe:0",
        "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", pcmPath,
        // No -frames:v: once the encoder has taken that many frames ffmpeg
        // closes the whole file, cutting off the audio still held behind the
        // video encoder's look-ahead (about 0.6 s). The count is exact anyway,
        // as exactly the captured frames go down the pipe before it closes.
        "-map", "0:v:0", "-map", "1:a:0",
        // veryfast at CRF 17 keeps about the size and look of the default
        // preset at CRF 18 and encodes three times as fast, so the encoder
        // keeps up with the rasteriser on the busiest scenes.
        "-c:v", "libx264", "-preset", "veryfast", "-crf", "17", "-pix_fmt", "yuv420p",
        "-c:a", "aac", "-b:a", "192k",
        // One encoder thread and no dates, versions or names in the file: the
        // same capture gives the same bytes on every machine.
        "-threads", "1", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact",
        "-map_metadata", "-1", "-movflags", "+faststart",
        "-f", "mp4", outPath,
    };
}

bool CaptureStartEncoder(const std::vector<std::string>& arguments, const FrameSize& size, const std::string& logPath,
                         CaptureEncoder& encoder, std::string& error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // Room for a whole frame, so drawing the next one overlaps with encoding;
    // the default size is kept where the system refuses.
    fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group: a Ctrl-C reaches the capture alone, which then
    // stops the encoder and removes its partial file.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(fds[0]);
    if (result != 0) {
        close(fds[1]);
        error = "cannot start " + arguments[0] + ": " + std::strerror(result);
        return false;
    }
    encoder.pid = pid;
    encoder.videoFd = fds[1];
    encoder.frameBytes = CaptureFrameBytes(size);
    encoder.logPath = logPath;
    return true;
}

namespace {

// The last line ffmpeg wrote, to name the reason it failed.
std::string LastLogLine(const std::string& path)
{
    std::string text, last;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char line[1024];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            text = line;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!text.empty()) last = text;
        }
        std::fclose(f);
    }
    return last;
}

// Waits for the encoder; its exit status, or -1 when a signal ended it.
int WaitEncoder(CaptureEncoder& encoder)
{
    int status = 0;
    while (waitpid(encoder.pid, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
        // A signal during the wait stops the encoder instead of waiting on.
        if (g_captureSignal != 0) kill(encoder.pid, SIGTERM);
    }
    encoder.pid = -1;
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string EncoderFailed(const CaptureEncoder& encoder, int status)
{
    const std::string line = LastLogLine(encoder.logPath);
    std::string text = "ffmpeg failed";
    if (status >= 0) text += " (exit status " + std::to_string(status) + ")";
    return line.empty() ? text : text + ": " + line;
}

}  // namespace

bool CaptureEncodeFrame(CaptureEncoder& encoder, const uint8_t* rgb, std::string& error)
{
    size_t done = 0;
    while (done < encoder.frameBytes) {
        const ssize_t n = write(encoder.videoFd, rgb + done, encoder.frameBytes - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR && g_captureSignal == 0) continue;
        if (g_captureSignal != 0) {
            error = "interrupted";
            return false;
        }
        // The encoder has gone: its own message says why.
        close(encoder.videoFd);
        encoder.videoFd = -1;
        error = EncoderFailed(encoder, WaitEncoder(encoder));
        return false;
    }
    return true;
}

bool CaptureFinishEncoder(CaptureEncoder& encoder, std::string& error)
{
    close(encoder.videoFd);
    encoder.videoFd = -1;
    const int status = WaitEncoder(encoder);
    if (g_captureSignal != 0) {
        error = "interrupted";
        return false;
    }
    if (status != 0) {
        error = EncoderFailed(encoder, status);
        return false;
    }
    return true;
}

void CaptureAbortEncoder(CaptureEncoder& encoder)
{
    if (encoder.videoFd >= 0) close(encoder.videoFd);
    encoder.videoFd = -1;
    if (encoder.pid > 0) {
        kill(encoder.pid, SIGTERM);
        int status = 0;
        while (waitpid(encoder.pid, &status, 0) < 0 && errno == EINTR) {
        }
        encoder.pid = -1;
    }
}
