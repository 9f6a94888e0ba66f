// The encoder process: ffmpeg reads raw RGB frames from a pipe and the PCM
// from a file, and writes H.264 and AAC into an MP4 file.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "tools/common/stop_signal.h"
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
    // Its own process group: a Ctrl-C, or the SIGHUP of a closed terminal,
    // reaches the capture alone, which then stops the encoder and removes its
    // partial file.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    // ffmpeg starts with the default actions of SIGPIPE and SIGXFSZ, which
    // the capture ignores, and of the stop signals it catches (the exec
    // resets those anyway), and with no signal blocked. Under a file size
    // limit with SIGXFSZ ignored ffmpeg ends with 0 and a cut, unplayable
    // file; killed by SIGXFSZ, it is seen to have failed.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);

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
    // Non-blocking, so that a frame waits for the pipe in poll(), where a stop
    // signal or an encoder that has stopped reading can end the wait: a
    // blocking write interrupted after part of a frame only returns the part.
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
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

// Waits for the encoder; its wait status, or -1 when it could not be had. A
// stop signal, on whichever thread it lands, stops the encoder instead of
// waiting on.
int WaitEncoder(CaptureEncoder& encoder)
{
    int status = 0;
    bool stopped = false;
    for (;;) {
        const pid_t done = waitpid(encoder.pid, &status, stopped ? 0 : WNOHANG);
        if (done == encoder.pid) break;
        if (done < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (!stopped && ToolStopSignal() != 0) {
            kill(encoder.pid, SIGTERM);
            stopped = true;
            continue;
        }
        if (!stopped) {
            pollfd stop = {ToolStopSignalFd(), POLLIN, 0};
            poll(&stop, stop.fd >= 0 ? 1 : 0, 50);
        }
    }
    encoder.pid = -1;
    return status;
}

std::string EncoderFailed(const CaptureEncoder& encoder, int status)
{
    // The file size limit ends ffmpeg at the write that crosses it: the same
    // failure as any other output's.
    if (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ)
        return "cannot write " + encoder.outName + ": " + std::strerror(EFBIG);
    const std::string line = LastLogLine(encoder.logPath);
    std::string text = "ffmpeg failed";
    if (status >= 0 && WIFEXITED(status)) text += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    if (status >= 0 && WIFSIGNALED(status)) text += std::string(" (") + strsignal(WTERMSIG(status)) + ")";
    return line.empty() ? text : text + ": " + line;
}

}  // namespace

bool CaptureEncodeFrame(CaptureEncoder& encoder, const uint8_t* rgb, std::string& error)
{
    using Clock = std::chrono::steady_clock;
    const auto stall = std::chrono::seconds(CAPTURE_ENCODER_STALL_S);
    auto lastTaken = Clock::now();
    size_t done = 0;
    while (done < encoder.frameBytes) {
        if (ToolStopSignal() != 0) {
            error = "interrupted";
            return false;
        }
        const ssize_t n = write(encoder.videoFd, rgb + done, encoder.frameBytes - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            lastTaken = Clock::now();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            const auto waited = Clock::now() - lastTaken;
            if (waited >= stall) {
                error = "ffmpeg took no frame for " + std::to_string(CAPTURE_ENCODER_STALL_S) +
                        " s; the capture was stopped";
                return false;
            }
            // The pipe has room, a stop signal came, or it is time to look
            // at the clock again.
            const int waitMs = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(stall - waited).count() + 1);
            pollfd fds[2] = {{encoder.videoFd, POLLOUT, 0}, {ToolStopSignalFd(), POLLIN, 0}};
            poll(fds, fds[1].fd >= 0 ? 2 : 1, waitMs);
            continue;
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
    if (ToolStopSignal() != 0) {
        error = "interrupted";
        return false;
    }
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = EncoderFailed(encoder, status);
        return false;
    }
    return true;
}

void CaptureAbortEncoder(CaptureEncoder& encoder)
{
    if (encoder.videoFd >= 0) close(encoder.videoFd);
    encoder.videoFd = -1;
    if (encoder.pid <= 0) return;
    // Asked first, so that ffmpeg can close what it holds; an encoder too
    // hung to answer within two seconds is killed.
    kill(encoder.pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waitpid(encoder.pid, &status, WNOHANG) == 0; waited += 20) {
        if (waited == 2000) kill(encoder.pid, SIGKILL);
        if (waited >= 2000) {
            while (waitpid(encoder.pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        usleep(20000);
    }
    encoder.pid = -1;
}
