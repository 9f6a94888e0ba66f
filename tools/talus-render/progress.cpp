// The progress line on stderr.
#include <unistd.h>

#include "tools/talus-render/capture.h"

namespace {

using Clock = std::chrono::steady_clock;

// A terminal gets at most this many updates a second.
constexpr auto REDRAW_INTERVAL = std::chrono::milliseconds(200);

std::string Duration(double seconds)
{
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void Show(CaptureProgress& p, uint32_t frame, bool final)
{
    const uint32_t done = frame + 1 - p.first;
    const uint32_t total = p.end - p.first;
    const double elapsed = std::chrono::duration<double>(Clock::now() - p.start).count();
    const double rate = elapsed > 0 ? done / elapsed : 0;
    const double left = rate > 0 ? (total - done) / rate : 0;
    char line[160];
    std::snprintf(line, sizeof line, "talus-render: frame %u of %u (%3u%%), song %s, %.1f frames/s, %s left",
                  done, total, static_cast<unsigned>(100ull * done / total), CaptureSongTime(frame).c_str(), rate,
                  Duration(left).c_str());
    if (p.terminal) {
        std::fprintf(stderr, "\r%s\033[K%s", line, final ? "\n" : "");
        p.lineOpen = !final;
    } else
        std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
}

}  // namespace

std::string CaptureSongTime(uint32_t frame)
{
    const uint64_t ms = static_cast<uint64_t>(frame) * CAPTURE_FRAME_US / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu.%03llu", static_cast<unsigned long long>(ms / 60000),
                  static_cast<unsigned long long>(ms / 1000 % 60), static_cast<unsigned long long>(ms % 1000));
    return text;
}

void CaptureProgressBegin(CaptureProgress& p, uint32_t first, uint32_t end)
{
    p.first = first;
    p.end = end;
    p.terminal = isatty(STDERR_FILENO) != 0;
    p.tenthsShown = 0;
    p.start = Clock::now();
    p.lastShown = p.start;
    p.lineOpen = false;
}

void CaptureProgressFrame(CaptureProgress& p, uint32_t frame)
{
    const uint32_t done = frame + 1 - p.first;
    const uint32_t total = p.end - p.first;
    if (p.terminal) {
        const auto now = Clock::now();
        if (done == total || now - p.lastShown >= REDRAW_INTERVAL) {
            p.lastShown = now;
            Show(p, frame, done == total);
        }
        return;
    }
    const int tenths = static_cast<int>(10ull * done / total);
    if (tenths > p.tenthsShown) {
        p.tenthsShown = tenths;
        Show(p, frame, done == total);
    }
}

void CaptureProgressEnd(CaptureProgress& p)
{
    // An interrupted line on a terminal is ended so the next message starts afresh.
    if (p.lineOpen) std::fprintf(stderr, "\n");
    p.lineOpen = false;
}
