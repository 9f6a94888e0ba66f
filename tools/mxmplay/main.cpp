// mxmplay [MODULE] [--wav OUT.wav] [--frames N] [--start-order K]: reads,
// validates and loads a module, then renders it to a WAV file or plays it.
// Every failure is one line on stderr and exit code 1; SIGINT and SIGTERM stop
// it at once with 128 plus the signal's number, and no file is left behind.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "tools/common/module_file.h"
#include "tools/common/output_file.h"
#include "tools/common/stop_signal.h"
#include "tools/mxmplay/mxmplay.h"

static const char USAGE[] = "usage: mxmplay [MODULE] [--wav OUT.wav] [--frames N] [--start-order K]";

static int Fail(const char* format, const char* a = "", const char* b = "")
{
    std::fprintf(stderr, "mxmplay: ");
    std::fprintf(stderr, format, a, b);
    std::fprintf(stderr, "\n");
    return 1;
}

static bool ParseCount(const char* text, uint32_t max, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || end == text || *end != 0 || text[0] == '-' || v > max) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

static int Run(int argc, char** argv)
{
    MxmplayOptions options;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--wav") == 0) {
            if (!hasValue) return Fail("--wav needs a file name; %s", USAGE);
            options.wav = argv[++i];
            if (options.wav.empty()) return Fail("--wav needs a file name; %s", USAGE);
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!hasValue || !ParseCount(argv[++i], MXMPLAY_MAX_FRAMES, options.frames) || options.frames == 0)
                return Fail("--frames needs a count of 1..158760000 frames; %s", USAGE);
        } else if (std::strcmp(arg, "--start-order") == 0) {
            if (!hasValue || !ParseCount(argv[++i], 255, options.startOrder))
                return Fail("--start-order needs an order index of 0..255; %s", USAGE);
        } else if (arg[0] == '-' && arg[1] != 0) {
            return Fail("unknown option %s; %s", arg, USAGE);
        } else if (options.module.empty()) {
            options.module = arg;
            if (options.module.empty()) return Fail("the module's name is empty; %s", USAGE);
        } else {
            return Fail("more than one module given (%s); %s", arg, USAGE);
        }
    }

    // Before any other thread exists, and before the audio library could take
    // the signals for itself (see play_live.cpp).
    ToolCatchStopSignals();

    // The output is refused or created before any work is done; from here on
    // every return removes it unless the render completed it.
    ToolOutputFile out;
    std::string error;
    if (!options.wav.empty() && !out.Create(options.wav, error)) return Fail("%s", error.c_str());

    auto state = std::make_unique<PlayerState>();
    std::vector<uint8_t> bytes;
    if (!ToolLoadModule(options.module, bytes, *state, error)) return Fail("%s", error.c_str());
    if (options.startOrder >= state->header.orderCount) {
        char text[64];
        std::snprintf(text, sizeof text, "%u, but the module has %u orders", options.startOrder, state->header.orderCount);
        return Fail("--start-order %s", text);
    }
    MxmStart(options.startOrder);
    return options.wav.empty() ? MxmplayPlayLive(options, *state) : MxmplayRenderWav(options, *state, out);
}

// No exception ends mxmplay through std::terminate: it unwinds to here, which
// removes an unfinished output on the way, and ends in one line.
int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail("%s", e.what());
    } catch (...) {
        return Fail("an unknown exception ended it");
    }
}
