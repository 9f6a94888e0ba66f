// Test support for how the song sounds: renders and the measures taken of them.
#include "tests/song/audio_measure.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "player/player.h"
#include "tests/song/song_module.h"

namespace {

constexpr int32_t OUTPUT_CLAMP = 32500;  // the sound output's clamp
constexpr size_t BLOCK_FRAMES = 256;     // fine enough to place an order's start within 6 ms
constexpr double SONG_MAX_SECONDS = 200;

std::vector<double> Hann(size_t length)
{
    std::vector<double> w(length);
    for (size_t k = 0; k < length; k++) w[k] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / length);
    return w;
}

// Goertzel's recurrence runs in eight lanes side by side, so that no lane
// waits on its own previous value.
constexpr size_t LANES = 8;

double LaneEnergy(double s1, double s2, double c) { return std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2); }

}  // namespace

size_t SongRender::OrderStart(uint32_t order) const
{
    return static_cast<size_t>(std::find_if(frameOrder.begin(), frameOrder.end(),
                                            [order](uint8_t o) { return o >= order; }) -
                               frameOrder.begin());
}

SongRender RenderModule(std::vector<uint8_t> module, uint32_t endOrder, size_t maxFrames)
{
    SongRender render;
    auto state = std::make_unique<PlayerState>();
    if (MxmLoad(module.data(), state.get()) != 1) return render;
    MxmStart(0);
    std::vector<int32_t> block(2 * BLOCK_FRAMES);
    while (render.frames() < maxFrames) {
        uint32_t order = MxmGetPosition() >> 8;
        if (order >= endOrder) {
            render.reachedEnd = true;
            break;
        }
        size_t frames = std::min(BLOCK_FRAMES, maxFrames - render.frames());
        MxmRender(static_cast<uint32_t>(frames), block.data());
        for (size_t i = 0; i < 2 * frames; i++)
            render.values.push_back(std::clamp(block[i], -OUTPUT_CLAMP, OUTPUT_CLAMP));
        render.frameOrder.insert(render.frameOrder.end(), frames, static_cast<uint8_t>(order));
    }
    MxmStop();
    return render;
}

const SongRender& CommittedSongRender()
{
    static const SongRender render =
        RenderModule(CommittedModule(), SONG_END_ORDER, static_cast<size_t>(SONG_MAX_SECONDS * SONG_RATE));
    return render;
}

std::vector<double> Mono(const SongRender& render, size_t from, size_t to)
{
    std::vector<double> x(to - from);
    for (size_t k = 0; k < x.size(); k++)
        x[k] = double(render.values[2 * (from + k)]) + render.values[2 * (from + k) + 1];
    return x;
}

std::vector<double> WindowedMono(const SongRender& render, size_t from, size_t to)
{
    std::vector<double> x = Mono(render, from, to);
    std::vector<double> hann = Hann(x.size());
    for (size_t k = 0; k < x.size(); k++) x[k] *= hann[k];
    return x;
}

std::vector<double> DftMagnitudes(const std::vector<double>& windowed, const std::vector<double>& hz)
{
    std::vector<double> magnitudes(hz.size());
    for (size_t first = 0; first < hz.size(); first += LANES) {
        size_t lanes = std::min(LANES, hz.size() - first);
        double c[LANES] = {}, s1[LANES] = {}, s2[LANES] = {};
        for (size_t j = 0; j < lanes; j++) c[j] = 2 * std::cos(2 * std::numbers::pi * hz[first + j] / SONG_RATE);
        for (double v : windowed) {
            for (size_t j = 0; j < LANES; j++) {
                double s = v + c[j] * s1[j] - s2[j];
                s2[j] = s1[j];
                s1[j] = s;
            }
        }
        for (size_t j = 0; j < lanes; j++)
            magnitudes[first + j] = std::sqrt(LaneEnergy(s1[j], s2[j], c[j]));
    }
    return magnitudes;
}

double FramedDftEnergy(const std::vector<double>& values, double hz, size_t frameLength)
{
    std::vector<double> hann = Hann(frameLength);
    std::vector<size_t> starts;
    for (size_t at = 0; at + frameLength <= values.size(); at += frameLength / 2) starts.push_back(at);
    const double c = 2 * std::cos(2 * std::numbers::pi * hz / SONG_RATE);
    double energy = 0;
    for (size_t first = 0; first < starts.size(); first += LANES) {
        size_t lanes = std::min(LANES, starts.size() - first);
        const double* frame[LANES];
        for (size_t j = 0; j < LANES; j++) frame[j] = values.data() + starts[first + std::min(j, lanes - 1)];
        double s1[LANES] = {}, s2[LANES] = {};
        for (size_t k = 0; k < frameLength; k++) {
            for (size_t j = 0; j < LANES; j++) {
                double s = hann[k] * frame[j][k] + c * s1[j] - s2[j];
                s2[j] = s1[j];
                s1[j] = s;
            }
        }
        for (size_t j = 0; j < lanes; j++) energy += LaneEnergy(s1[j], s2[j], c);
    }
    return energy;
}

PitchMeasure MeasureFundamental(const std::vector<double>& windowed, double nominalHz, double rangeCents)
{
    constexpr double STEP_CENTS = 0.25;
    const int points = static_cast<int>(std::lround(2 * rangeCents / STEP_CENTS)) + 1;
    auto cents = [&](double k) { return -rangeCents + STEP_CENTS * k; };

    int bestHarmonic = 0, bestAt = 0;
    std::vector<double> best;
    for (int h = 1; h <= 4; h++) {
        std::vector<double> hz(points);
        for (int k = 0; k < points; k++) hz[k] = h * nominalHz * std::exp2(cents(k) / 1200);
        std::vector<double> m = DftMagnitudes(windowed, hz);
        int at = static_cast<int>(std::max_element(m.begin(), m.end()) - m.begin());
        if (best.empty() || m[at] > best[bestAt]) {
            best = std::move(m);
            bestHarmonic = h;
            bestAt = at;
        }
    }
    bool edge = bestAt == 0 || bestAt == points - 1;
    double offset = 0;
    if (!edge) {
        double a = best[bestAt - 1], b = best[bestAt], c = best[bestAt + 1];
        double denominator = a - 2 * b + c;
        if (denominator != 0) offset = 0.5 * (a - c) / denominator;
    }
    return {nominalHz * std::exp2(cents(bestAt + offset) / 1200), bestHarmonic, edge};
}

double LevelDbfs(const SongRender& render, size_t from, size_t to)
{
    double squares = 0;
    for (size_t i = 2 * from; i < 2 * to; i++) squares += double(render.values[i]) * render.values[i];
    return 20 * std::log10(std::sqrt(squares / (2 * (to - from))) / 32768);
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    double at = p * (values.size() - 1);
    size_t below = static_cast<size_t>(std::floor(at));
    size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - below) * (values[above] - values[below]);
}
