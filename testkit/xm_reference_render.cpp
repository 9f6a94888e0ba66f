// xm-reference-render SONG.xm --length | --wav OUT.wav --frames N: the
// reference player's length of an XM song in frames at 44100 Hz, or its render
// of the first N frames as a 16-bit stereo WAV file. Used by the corpus
// comparison; every failure is one line on stderr and exit code 1.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "testkit/xm_reference.h"

static const char USAGE[] = "usage: xm-reference-render SONG.xm --length | --wav OUT.wav --frames N";
// Ten minutes; longer comparisons say nothing more.
constexpr uint32_t MAX_FRAMES = 600 * XM_REFERENCE_RATE;
// Larger than any XM file a tracker writes.
constexpr off_t MAX_XM_BYTES = 64 << 20;

static int Fail(const std::string& line)
{
    std::fprintf(stderr, "xm-reference-render: %s\n", line.c_str());
    return 1;
}

static bool ReadSong(const char* path, std::vector<uint8_t>& bytes, std::string& error)
{
    struct stat st;
    if (stat(path, &st) != 0) return error = std::string(path) + ": " + std::strerror(errno), false;
    if (!S_ISREG(st.st_mode)) return error = std::string(path) + ": not a regular file", false;
    if (st.st_size > MAX_XM_BYTES) return error = std::string(path) + ": too large for an XM file", false;
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return error = std::string(path) + ": " + std::strerror(errno), false;
    bytes.resize(static_cast<size_t>(st.st_size));
    const bool ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    if (!ok) error = std::string(path) + ": cannot read";
    return ok;
}

static void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

static bool WriteWav(const char* path, const std::vector<int16_t>& pcm, std::string& error)
{
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode))
        return error = std::string(path) + ": not a regular file", false;
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                     1,   0,   2,   0,   0, 0, 0, 0, 0,   0,   0,   0,   4,   0,   16,  0,   'd', 'a', 't', 'a'};
    Put32(h + 4, 36 + dataBytes);
    Put32(h + 24, XM_REFERENCE_RATE);
    Put32(h + 28, XM_REFERENCE_RATE * 4);
    Put32(h + 40, dataBytes);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return error = std::string(path) + ": " + std::strerror(errno), false;
    // The samples are little-endian on every machine the tests run on.
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h &&
              std::fwrite(pcm.data(), 2, pcm.size(), f) == pcm.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        error = std::string(path) + ": cannot write";
        std::remove(path);
    }
    return ok;
}

int main(int argc, char** argv)
{
    const char* song = nullptr;
    const char* wav = nullptr;
    bool length = false;
    long frames = 0;
    for (int i = 1; i < argc; i++) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--length") == 0) {
            length = true;
        } else if (std::strcmp(argv[i], "--wav") == 0 && hasValue) {
            wav = argv[++i];
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            char* end = nullptr;
            errno = 0;
            frames = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || *end != '\0' || end == argv[i] || frames < 1 || frames > long{MAX_FRAMES})
                return Fail("--frames needs a count of 1.." + std::to_string(MAX_FRAMES) + "; " + USAGE);
        } else if (argv[i][0] != '-' && song == nullptr) {
            song = argv[i];
        } else {
            return Fail(std::string("unexpected argument ") + argv[i] + "; " + USAGE);
        }
    }
    if (song == nullptr || length == (wav != nullptr) || (wav != nullptr && frames == 0)) return Fail(USAGE);

    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadSong(song, bytes, error)) return Fail(error);
    if (length) {
        uint32_t n = 0;
        if (!XmReferenceLength(bytes.data(), bytes.size(), n, error)) return Fail(std::string(song) + ": " + error);
        std::printf("%u\n", n);
        return 0;
    }
    std::vector<int16_t> pcm;
    if (!XmReferenceRender(bytes.data(), bytes.size(), static_cast<uint32_t>(frames), pcm, error))
        return Fail(std::string(song) + ": " + error);
    return WriteWav(wav, pcm, error) ? 0 : Fail(error);
}
