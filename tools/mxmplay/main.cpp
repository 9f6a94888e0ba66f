// mxmplay [MODULE] [--wav OUT.wav] [--frames N] [--start-order K]: reads,
// validates and loads a module, then renders it to a WAV file or plays it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/common/module_file.h"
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

int main(int argc, char** argv)
{
    MxmplayOptions options;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (std::strcmp(arg, "--wav") == 0) {
            if (!hasValue) return Fail("--wav needs a file name; %s", USAGE);
            options.wav = argv[++i];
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
        } else {
            return Fail("more than one module given (%s); %s", arg, USAGE);
        }
    }

    auto state = std::make_unique<PlayerState>();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ToolLoadModule(options.module, bytes, *state, error)) return Fail("%s", error.c_str());
    if (options.startOrder >= state->header.orderCount) {
        char text[64];
        std::snprintf(text, sizeof text, "%u, but the module has %u orders", options.startOrder, state->header.orderCount);
        return Fail("--start-order %s", text);
    }
    MxmStart(options.startOrder);
    return options.wav.empty() ? MxmplayPlayLive(options, *state) : MxmplayRenderWav(options, *state);
}
