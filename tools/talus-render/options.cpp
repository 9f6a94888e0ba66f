// talus-render's command line.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "tools/common/help.h"
#include "tools/talus-render/capture.h"

const char CAPTURE_USAGE[] =
    "usage: talus-render OUT.mp4 | --png-dir DIR | --log FILE [--from SECONDS] [--to SECONDS] [--module FILE] "
    "[--pcm FILE] [--log FILE] [--size WxH]";

const char CAPTURE_HELP[] =
    "Plays the demo offline and captures it into an MP4 file (H.264 and AAC through ffmpeg) or PNG files.\n"
    "Frame k shows the demo at song time k x 16 ms, 62.5 frames a second, up to the start of order 37 or the\n"
    "end of the song, whichever comes first (a song ends when it leaves its last order or comes back to a\n"
    "position it has played), and at most an hour.\n"
    "  --from SECONDS, --to SECONDS  capture only this span of song time\n"
    "  --png-dir DIR                 write DIR/frame00000.png ... (numbered by frame) instead of a video;\n"
    "                                DIR must not hold frames already\n"
    "  --module FILE                 play this module (or XM file) instead of the embedded song\n"
    "  --pcm FILE                    also keep the 16-bit stereo 44100 Hz PCM of the span; - for standard output\n"
    "  --log FILE                    one line a frame: frame, order, row, scene, lighting, picture hash;\n"
    "                                given alone, the frames are stepped and logged without pixels (hash -);\n"
    "                                - for standard output\n"
    "  --size WxH                    draw at WxH instead of 640x480: 4:3, even sides, like 1440x1080\n"
    "  --help, -h                    print this and exit\n"
    "  --                            the arguments after it are names, even those starting with -\n"
    "Files are written whole under a temporary name and renamed at the end; a failed or interrupted capture\n"
    "leaves none. A device or a FIFO given to --pcm or --log is written in place.";

namespace {

constexpr uint64_t MAX_SECONDS = 3600;

// Every option takes a value.
const char* const OPTIONS[] = {"--from", "--to", "--png-dir", "--module", "--pcm", "--log", "--size"};

// A time like 12, 12.5 or 0.016 in whole microseconds; times are kept in
// integers so that a frame boundary given in seconds is met exactly.
bool ParseSeconds(const char* text, uint64_t& us)
{
    uint64_t whole = 0, fraction = 0, scale = 1000000;
    const char* p = text;
    if (*p < '0' || *p > '9') return false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        whole = whole * 10 + static_cast<uint64_t>(*p - '0');
        if (whole > MAX_SECONDS) return false;
    }
    if (*p == '.') {
        ++p;
        if (*p < '0' || *p > '9') return false;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (scale == 1) return false;  // finer than a microsecond
            scale /= 10;
            fraction += static_cast<uint64_t>(*p - '0') * scale;
        }
    }
    if (*p != '\0') return false;
    us = whole * 1000000 + fraction;
    return us <= MAX_SECONDS * 1000000;
}

bool Fail(std::string& error, const std::string& problem)
{
    error = problem;
    return false;
}

}  // namespace

uint32_t CaptureFrameAt(uint64_t us)
{
    return static_cast<uint32_t>((us + CAPTURE_FRAME_US - 1) / CAPTURE_FRAME_US);
}

bool CaptureParseOptions(int argc, char** argv, CaptureOptions& options, std::string& error)
{
    if (argc == 1) return Fail(error, "no output given");
    bool haveTo = false;
    bool names = false;  // after "--": every argument is a name
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!names && arg == "--") {
            names = true;
        } else if (!names && arg.size() > 1 && arg[0] == '-') {
            if (ToolIsHelp(argv[i])) {
                options.help = true;
                return true;
            }
            if (std::find(std::begin(OPTIONS), std::end(OPTIONS), arg) == std::end(OPTIONS))
                return Fail(error, "unknown option " + arg);
            if (i + 1 >= argc) return Fail(error, arg + " needs a value");
            const char* value = argv[++i];
            if (arg == "--from" || arg == "--to") {
                uint64_t us = 0;
                if (!ParseSeconds(value, us))
                    return Fail(error, arg + " '" + value + "' is not a time of 0 to 3600 seconds (like 12 or 3.5)");
                if (arg == "--from") {
                    options.fromUs = us;
                } else {
                    options.toUs = us;
                    haveTo = true;
                }
            } else if (arg == "--png-dir") {
                options.pngDir = value;
            } else if (arg == "--module") {
                options.module = value;
            } else if (arg == "--pcm") {
                options.pcm = value;
            } else if (arg == "--log") {
                options.log = value;
            } else {
                std::string problem;
                if (!FrameParseSize(value, options.size, problem)) return Fail(error, problem);
            }
            if (*value == '\0') return Fail(error, arg + " needs a value");
        } else if (arg.empty()) {
            return Fail(error, "the output's name is empty");
        } else if (options.out.empty()) {
            options.out = arg;
        } else {
            return Fail(error, "more than one output given (" + options.out + " and " + arg + ")");
        }
    }
    if (options.out.empty() && options.pngDir.empty() && options.log.empty()) return Fail(error, "no output given");
    if (!options.out.empty() && !options.pngDir.empty())
        return Fail(error, "give either OUT.mp4 or --png-dir DIR, not both");
    if (haveTo && CaptureFrameAt(options.toUs) <= CaptureFrameAt(options.fromUs))
        return Fail(error, "--from to --to holds no frame (frames are 16 ms apart)");
    return true;
}
