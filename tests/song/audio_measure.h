// Test support for how the song sounds: a module rendered as the sound output
// plays it, and what the sound tests measure of a render (levels, Hann-windowed
// DFT values at chosen frequencies, the pitch a note sounds, the share of each
// frequency band and how the onsets fall on the beat).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr double SONG_RATE = 44100;
constexpr uint32_t SONG_END_ORDER = 37;  // the demo stops as order 37 begins
constexpr size_t SONG_ROWS_PER_BEAT = 8;  // a pattern of 64 rows is two bars of four beats

struct SongRender {
    std::vector<int32_t> values;      // left, right, clamped as the sound output clamps them
    std::vector<uint8_t> frameOrder;  // the order each frame belongs to
    std::vector<uint8_t> frameRow;    // and its row in that order's pattern
    bool reachedEnd = false;          // the render stopped because endOrder began
    size_t frames() const { return frameOrder.size(); }
    // The first frame of order or a later one; frames() when none played.
    size_t OrderStart(uint32_t order) const;
};

// Plays module (a copy: the load decodes it in place) from order 0 until
// endOrder begins or maxFrames frames are out.
SongRender RenderModule(std::vector<uint8_t> module, uint32_t endOrder, size_t maxFrames);

// The committed song until order 37 begins, rendered once per run.
const SongRender& CommittedSongRender();

// left + right of frames from..to.
std::vector<double> Mono(const SongRender& render, size_t from, size_t to);
// The same, Hann-windowed over that span.
std::vector<double> WindowedMono(const SongRender& render, size_t from, size_t to);

// |DFT| of windowed values at each frequency (Hz), by Goertzel's recurrence.
std::vector<double> DftMagnitudes(const std::vector<double>& windowed, const std::vector<double>& hz);

// |DFT|^2 at hz summed over the Hann-windowed frames of frameLength values,
// half a frame apart, that fit in values.
double FramedDftEnergy(const std::vector<double>& values, double hz, size_t frameLength);

struct PitchMeasure {
    double hz;          // the sounding fundamental
    int harmonic;       // the harmonic whose peak was the strongest
    bool atSearchEdge;  // that peak lay on the edge of the search: the note sounds outside it
};

// The fundamental near nominalHz: the strongest of harmonics 1..4, its peak
// searched within +-rangeCents of h * nominalHz in quarter cents and refined
// between grid points, divided by h.
PitchMeasure MeasureFundamental(const std::vector<double>& windowed, double nominalHz, double rangeCents = 60);

// 20 log10(rms / 32768) of the values of frames from..to.
double LevelDbfs(const SongRender& render, size_t from, size_t to);

// Percentile p (0..1) interpolated linearly between the sorted values.
double Percentile(std::vector<double> values, double p);

// Shares of the energy of the mono mix (left + right) of frames from..to in
// the bands below 120 Hz, 120..500 Hz, 500 Hz..2 kHz and 2..6 kHz; what lies
// above 6 kHz counts in the whole only. The power spectrum is summed over
// Hann-windowed frames of 4096 values (10.8 Hz apart), half a frame apart, so
// that every value weighs the same; a bin belongs to the band its centre lies in.
constexpr size_t MIX_BANDS = 4;
constexpr double MIX_BAND_EDGES_HZ[MIX_BANDS + 1] = {0, 120, 500, 2000, 6000};
std::array<double, MIX_BANDS> BandShares(const SongRender& render, size_t from, size_t to);

// How the onsets of a render fall on the song's beat. The onset
// envelope is the power spectral flux of the mono mix: Hann-windowed frames of
// 1024 values, 256 apart, each giving the sum over its bins of the rise in
// power since the frame before (falls count nothing). A frame's flux belongs
// to the row that holds its newest value, where a note that starts at the row
// enters the window. The rows are folded on the beat by their place in it
// (row % 8, the row as the player's position gives it, whatever speed plays it).
struct BeatFold {
    std::array<double, SONG_ROWS_PER_BEAT> slotOnset;  // mean flux per row at each place in the beat
    double emphasis;   // the strongest place over the mean of the eight; 1: no beat at all
    double alignment;  // |sum of slotOnset(s) e^(2 pi i s / 8)| / sum of slotOnset: 0 spread evenly, 1 one place
};
BeatFold OnsetsOnTheBeat(const SongRender& render);
