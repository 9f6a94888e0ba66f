// talus-render: plays the demo offline, without a display or a sound card, and
// captures it frame by frame into an MP4 file (or PNG files), exactly and
// repeatably. Frame k shows the demo at song time k x 16 ms.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "app/schedule.h"
#include "app/shell.h"
#include "glapi.h"
#include "player/player.h"
#include "tools/common/module_file.h"
#include "tools/common/offscreen.h"
#include "tools/common/stop_signal.h"
#include "tools/talus-render/capture.h"

namespace {

// Exit codes: 2 for a bad command line, 1 for a failed capture, 128 plus the
// signal's number for an interrupted one.
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_FAILED = 1;

struct Capture {
    CaptureOptions options;
    CaptureFile video, pcm, log, encoderLog;
    CaptureEncoder encoder;
    CaptureProgress progress;
    bool glOpen = false;
    // The folders --png-dir made, deepest first: a failed capture removes
    // those it left empty.
    std::vector<std::filesystem::path> madeDirs;
    std::vector<uint8_t> moduleBytes;
    std::unique_ptr<PlayerState> player;
    CaptureSong song;
};

// Ends a capture that cannot go on: nothing is left under the names given.
int Fail(Capture& c, const std::string& problem, int code = EXIT_FAILED)
{
    CaptureProgressEnd(c.progress);
    CaptureAbortEncoder(c.encoder);
    for (CaptureFile* f : {&c.video, &c.pcm, &c.log, &c.encoderLog}) {
        if (f->stream != nullptr) std::fclose(f->stream);
        f->stream = nullptr;
    }
    CaptureDiscardAll();
    std::error_code ignored;
    for (const std::filesystem::path& dir : c.madeDirs) std::filesystem::remove(dir, ignored);
    if (c.glOpen) FrameCloseContext();
    if (ToolStopSignal() != 0) {
        std::fprintf(stderr, "talus-render: interrupted; the partial output was removed\n");
        return 128 + ToolStopSignal();
    }
    std::fprintf(stderr, "talus-render: %s\n", problem.c_str());
    return code;
}

// Loads the song and starts it at order 0, as the demo's start-up does.
bool StartSong(Capture& c, std::string& error)
{
    c.player = std::make_unique<PlayerState>();
    if (!ToolLoadModule(c.options.module, c.moduleBytes, *c.player, error)) return false;
    const uint32_t orders = c.player->header.orderCount;
    if (orders <= ORDER_END && c.options.toUs == 0) {
        error = "the song has " + std::to_string(orders) + " orders, so it never reaches order " +
                std::to_string(ORDER_END) + " where the demo ends; give --to SECONDS";
        return false;
    }
    MxmStart(0);
    return true;
}

uint64_t HashFrame(const std::vector<uint8_t>& rgb)
{
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (uint8_t b : rgb) h = (h ^ b) * 1099511628211ull;
    return h;
}

bool WritePng(const std::string& dir, uint32_t frame, const FrameImage& image, std::string& error)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame%05u.png", frame);
    const std::string path = dir + name;
    const std::string partial = path + ".part";
    if (!FrameWritePng(partial, image, error)) {
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The capture from the command line to the renamed files; every way out but
// success goes through Fail.
int Run(Capture& c, int argc, char** argv)
{
    std::string error;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("%s\n%s\n", CAPTURE_USAGE, CAPTURE_HELP);
        return 0;
    }
    if (!CaptureParseOptions(argc, argv, c.options, error))
        return Fail(c, error + "; " + CAPTURE_USAGE, EXIT_USAGE);
    const CaptureOptions& o = c.options;
    const bool video = !o.out.empty();
    // With --log alone the frames are stepped for their positions and scenes
    // only: a check of the schedule over a whole song in seconds.
    const bool pixels = video || !o.pngDir.empty();
    CaptureCatchSignals();

    // Everything that can be refused at once is, before any work is done.
    std::string ffmpeg;
    if (video) {
        ffmpeg = CaptureFindProgram("ffmpeg");
        if (ffmpeg.empty())
            return Fail(c, "ffmpeg is not on PATH; install it (apt-get install ffmpeg) or write PNG frames with --png-dir DIR");
        if (!CaptureCreate(o.out, ".mp4", c.video, error) ||
            !CaptureCreate(o.out, ".ffmpeg.txt", c.encoderLog, error))
            return Fail(c, error);
        // ffmpeg writes these two by name.
        std::fclose(c.video.stream);
        std::fclose(c.encoderLog.stream);
        c.video.stream = c.encoderLog.stream = nullptr;
    } else if (pixels) {
        std::error_code ec;
        for (std::filesystem::path dir = o.pngDir; !dir.empty() && !std::filesystem::exists(dir, ec);
             dir = dir.parent_path()) {
            c.madeDirs.push_back(dir);
            if (dir == dir.parent_path()) break;
        }
        std::filesystem::create_directories(o.pngDir, ec);
        if (ec || !std::filesystem::is_directory(o.pngDir))
            return Fail(c, "cannot write " + o.pngDir + ": " + (ec ? ec.message() : "not a folder"));
    }
    if ((video || !o.pcm.empty()) && !CaptureCreate(o.pcm.empty() ? o.out : o.pcm, ".pcm", c.pcm, error))
        return Fail(c, error);
    if (!o.log.empty() && !CaptureCreate(o.log, ".txt", c.log, error)) return Fail(c, error);

    // The song first: its audio, and the position each frame reads.
    if (!StartSong(c, error)) return Fail(c, error);
    const uint32_t first = CaptureFrameAt(o.fromUs);
    const uint32_t limit = o.toUs == 0 ? CAPTURE_MAX_FRAMES : std::min(CaptureFrameAt(o.toUs), CAPTURE_MAX_FRAMES);
    if (!CaptureRunSong(first, limit, c.pcm, c.song, error)) return Fail(c, error);
    const uint32_t end = static_cast<uint32_t>(c.song.positions.size());
    if (!c.song.reachedEnd && o.toUs == 0)
        return Fail(c, "the song does not reach order " + std::to_string(ORDER_END) +
                           " within an hour; give --to SECONDS");
    if (first >= end)
        return Fail(c, "--from " + CaptureSongTime(first) + " is not before the end of the demo at " +
                           CaptureSongTime(end));
    if (c.pcm.stream != nullptr && std::fflush(c.pcm.stream) != 0)
        return Fail(c, "cannot write " + c.pcm.path + ": " + std::strerror(errno));

    // Then the pictures, from the demo's start-up state.
    if (!FrameOpenContext(o.size, error)) return Fail(c, error);
    c.glOpen = true;
    AppStartUpWithoutWindow();
    // Frames before --from are drawn for their effect on the scene state only.
    const bool skipPixels = FrameCanSkipPixels();
    if (video && !CaptureStartEncoder(CaptureEncoderArguments(ffmpeg, o.size, c.pcm.temp, c.video.temp), o.size,
                                      c.encoderLog.temp, c.encoder, error))
        return Fail(c, error);
    if (first > 0)
        std::fprintf(stderr, "talus-render: playing up to %s without capturing\n", CaptureSongTime(first).c_str());
    if (skipPixels && (first > 0 || !pixels)) glEnable(GL_RASTERIZER_DISCARD);
    for (uint32_t k = 0; k < end; ++k) {
        if (ToolStopSignal() != 0) return Fail(c, "interrupted");
        const uint16_t position = c.song.positions[k];
        AppApplySchedule(position >> 8);
        if (k < first) {
            SCENE_DRAW[g_scene]();
            FrameSwap();
            continue;
        }
        if (k == first) {
            if (skipPixels && pixels) glDisable(GL_RASTERIZER_DISCARD);
            CaptureProgressBegin(c.progress, first, end);
        }
        SCENE_DRAW[g_scene]();
        FrameImage image;
        char hash[17] = "-";
        if (pixels) {
            image = FrameRead();
            std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashFrame(image.rgb)));
        }
        // frame, order, row, scene, lighting, and an FNV-1a hash of the picture
        if (c.log.stream != nullptr)
            std::fprintf(c.log.stream, "%u %u %u %d %d %s\n", k, position >> 8, position & 0xFF, g_scene,
                         glIsEnabled(GL_LIGHTING) ? 1 : 0, hash);
        if (pixels &&
            (video ? !CaptureEncodeFrame(c.encoder, image.rgb.data(), error) : !WritePng(o.pngDir, k, image, error)))
            return Fail(c, error);
        FrameSwap();
        CaptureProgressFrame(c.progress, k);
    }
    FrameCloseContext();
    c.glOpen = false;

    if (video && !CaptureFinishEncoder(c.encoder, error)) return Fail(c, error);
    // Without --pcm the audio was the encoder's input only.
    if (o.pcm.empty() && c.pcm.stream != nullptr) {
        std::fclose(c.pcm.stream);
        c.pcm.stream = nullptr;
    }
    if ((video && !CaptureCommit(c.video, error)) || (!o.pcm.empty() && !CaptureCommit(c.pcm, error)) ||
        (!o.log.empty() && !CaptureCommit(c.log, error)))
        return Fail(c, error);
    CaptureDiscardAll();
    return 0;
}

}  // namespace

// Whatever a library throws ends the capture the way any failure does: one
// line, the encoder stopped, the temporaries removed.
int main(int argc, char** argv)
{
    Capture c;
    try {
        return Run(c, argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail(c, "not enough memory");
    } catch (const std::exception& e) {
        return Fail(c, e.what());
    } catch (...) {
        return Fail(c, "an unknown error");
    }
}
