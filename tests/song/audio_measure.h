// Test support for how the song sounds: a module rendered as the sound output
// plays it, and what the sound tests measure of a render (levels, Hann-windowed
// DFT values at chosen frequencies, the pitch a note sounds).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr double SONG_RATE = 44100;
constexpr uint32_t SONG_END_ORDER = 37;  // the demo stops as order 37 begins

struct SongRender {
    std::vector<int32_t> values;      // left, right, clamped as the sound output clamps them
    std::vector<uint8_t> frameOrder;  // the order each frame belongs to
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
