// The player's offline render of imported XM songs against an established XM
// player's render of the same files, side by side: the same frames of music
// at 44100 Hz in 16-bit stereo, CPU time of the rendering alone (reading,
// importing, loading and starting stay outside the timed part).
//
// Songs: every .xm in the repository's corpus (testkit/corpus/xm), in the
// fetched corpus (build/xm-corpus) when it is there, and any files or folders
// given on the command line after the benchmark's own flags.
#include <benchmark/benchmark.h>
#include <time.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "player/player.h"
#include "sound/sound.h"
#include "tools/xmimport/xm_import.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr uint32_t CALL_FRAMES = 16376;   // as the sound thread and mxmplay render
constexpr uint32_t MAX_FRAMES = RATE * 300;  // a song that never ends plays 5 minutes

struct XmSong {
    std::string name;
    std::vector<uint8_t> xm;
    std::vector<uint8_t> module;  // imported; loaded in place, decoded once
    uint32_t frames = 0;
    std::string error;            // set when the song cannot be compared
};

double ThreadCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames until the song first leaves its last order (as mxmplay renders it),
// rendered one tick at a time so that the end is found to the frame.
uint32_t XmSongFrames(PlayerState& state, std::vector<int32_t>& mix)
{
    MxmStart(0);
    const uint32_t lastOrder = state.header.orderCount - 1;
    bool seenLast = false;
    uint32_t frames = 0;
    while (frames < MAX_FRAMES) {
        uint32_t n = state.tickRemainder < 256 ? 1 : state.tickRemainder / 256;
        n = std::min({n, CALL_FRAMES, MAX_FRAMES - frames});
        MxmRender(n, mix.data());
        const uint32_t order = state.orderIndex.load();
        if (order == lastOrder) seenLast = true;
        if (seenLast && order != lastOrder) break;
        frames += n;
    }
    MxmStop();
    return frames;
}

void XmPrepare(XmSong& song, PlayerState& state, std::vector<int32_t>& mix)
{
    std::vector<std::string> losses;
    if (!XmImport(song.xm.data(), song.xm.size(), song.module, losses, song.error)) {
        song.error = "import: " + song.error;
        return;
    }
    const MxmCheck check = MxmValidate(song.module.data(), song.module.size());
    if (!check.valid) {
        song.error = std::string("the imported module: ") + check.message;
        return;
    }
    state.tickRemainder = 0;
    if (MxmLoad(song.module.data(), &state) == 0) {
        song.error = "the imported module does not load";
        return;
    }
    song.frames = XmSongFrames(state, mix);
}

// Our render: loaded and started untimed, then rendered and narrowed to 16 bits
// in calls of CALL_FRAMES. Returns the CPU seconds. With `hash`, every sample
// is folded into it; the timed runs go without.
double XmRenderOurs(XmSong& song, PlayerState& state, std::vector<int32_t>& mix, std::vector<int16_t>& pcm,
                    uint64_t* hash = nullptr)
{
    // The tick timing outlives a load; every run starts as a fresh player does.
    state.tickRemainder = 0;
    MxmLoad(song.module.data(), &state);
    MxmStart(0);
    if (hash != nullptr) *hash = 1469598103934665603ull;
    const double start = ThreadCpuSeconds();
    for (uint32_t done = 0; done < song.frames; done += CALL_FRAMES) {
        const uint32_t n = std::min(CALL_FRAMES, song.frames - done);
        MxmRender(n, mix.data());
        SndConvert(mix.data(), pcm.data(), n * 4);
        if (hash == nullptr) continue;
        // Four sums of 64-bit words: the check costs little of what it checks.
        uint64_t sums[4] = {};
        for (uint32_t i = 0; i < n / 2; i++) {
            uint64_t word;
            std::memcpy(&word, &pcm[4 * static_cast<size_t>(i)], sizeof word);
            sums[i & 3] += word;
        }
        if (n % 2 != 0) {
            uint32_t frame;
            std::memcpy(&frame, &pcm[2 * static_cast<size_t>(n - 1)], sizeof frame);
            sums[0] += frame;
        }
        *hash = (*hash ^ (sums[0] ^ sums[1] << 1 ^ sums[2] << 2 ^ sums[3] << 3)) * 1099511628211ull;
    }
    const double seconds = ThreadCpuSeconds() - start;
    MxmStop();
    return seconds;
}

// The established player's render of the XM: its defaults (linear
// interpolation), loop checking off so that it plays on for as many frames as
// ours. -1 when it refuses the file.
double XmRenderTheirs(const XmSong& song, std::vector<int16_t>& pcm)
{
    xmp_context context = xmp_create_context();
    if (xmp_load_module_from_memory(context, song.xm.data(), static_cast<long>(song.xm.size())) != 0) {
        xmp_free_context(context);
        return -1;
    }
    double seconds = -1;
    if (xmp_start_player(context, RATE, 0) == 0) {
        const double start = ThreadCpuSeconds();
        for (uint32_t done = 0; done < song.frames; done += CALL_FRAMES) {
            const uint32_t n = std::min(CALL_FRAMES, song.frames - done);
            xmp_play_buffer(context, pcm.data(), static_cast<int>(n * 4), 0);
        }
        seconds = ThreadCpuSeconds() - start;
        benchmark::DoNotOptimize(pcm.data());
        xmp_end_player(context);
    }
    xmp_release_module(context);
    xmp_free_context(context);
    return seconds;
}

void BM_XmRender(benchmark::State& bench, XmSong* song)
{
    auto state = std::make_unique<PlayerState>();
    std::vector<int32_t> mix(2 * CALL_FRAMES);
    std::vector<int16_t> pcm(2 * CALL_FRAMES);
    if (song->module.empty() && song->error.empty()) XmPrepare(*song, *state, mix);
    if (!song->error.empty()) {
        bench.SkipWithError(song->error.c_str());
        return;
    }
    uint64_t expected = 0;
    XmRenderOurs(*song, *state, mix, pcm, &expected);
    double ours = 0, theirs = 0;
    for (auto _ : bench) {
        const double mine = XmRenderOurs(*song, *state, mix, pcm);
        const double other = XmRenderTheirs(*song, pcm);
        if (other < 0) {
            bench.SkipWithError("the established player refuses the file");
            return;
        }
        bench.SetIterationTime(mine);
        ours += mine;
        theirs += other;
    }
    // One more run, untimed: the render must repeat to the bit.
    uint64_t hash = 0;
    XmRenderOurs(*song, *state, mix, pcm, &hash);
    if (hash != expected) {
        bench.SkipWithError("the render is not bit-exact from run to run");
        return;
    }
    const double runs = static_cast<double>(bench.iterations());
    bench.counters["music_s"] = song->frames / static_cast<double>(RATE);
    bench.counters["ours_ms"] = ours / runs * 1e3;
    bench.counters["libxmp_ms"] = theirs / runs * 1e3;
    // How many times faster than the established player: the goal is 3 or more.
    bench.counters["x_libxmp"] = ours > 0 ? theirs / ours : 0;
    char label[32];
    std::snprintf(label, sizeof label, "hash %016llx", static_cast<unsigned long long>(expected));
    bench.SetLabel(label);
}

void XmAddSongs(const std::filesystem::path& place, std::vector<std::filesystem::path>& files)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) {
        files.push_back(place);
        return;
    }
    if (!std::filesystem::is_directory(place, error)) return;
    for (const auto& entry : std::filesystem::directory_iterator(place, error)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file(error) && extension == ".xm") files.push_back(entry.path());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::filesystem::path> files;
    XmAddSongs(TALUS_XM_CORPUS_DIR, files);
    XmAddSongs(TALUS_XM_FETCHED_DIR, files);
    for (int i = 1; i < argc; i++) XmAddSongs(argv[i], files);
    // A song given twice, in two places, runs once: the first found counts.
    std::vector<std::filesystem::path> unique;
    for (const auto& file : files) {
        auto same = [&](const std::filesystem::path& p) { return p.filename() == file.filename(); };
        if (std::none_of(unique.begin(), unique.end(), same)) unique.push_back(file);
    }
    files = std::move(unique);
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });

    // The songs live until the end: the benchmarks point at them.
    static std::vector<std::unique_ptr<XmSong>> songs;
    for (const auto& file : files) {
        auto song = std::make_unique<XmSong>();
        song->name = file.filename().string();
        std::ifstream in(file, std::ios::binary);
        song->xm.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) song->error = "cannot read " + file.string();
        benchmark::RegisterBenchmark(("BM_XmRender/" + song->name).c_str(), BM_XmRender, song.get())
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        songs.push_back(std::move(song));
    }
    if (songs.empty())
        std::fprintf(stderr, "xm_render_bench: no XM songs in %s or %s, nor on the command line\n", TALUS_XM_CORPUS_DIR,
                     TALUS_XM_FETCHED_DIR);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
