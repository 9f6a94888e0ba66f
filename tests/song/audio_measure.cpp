// Test support for how the song sounds: renders and the measures taken of them.
#include "tests/song/audio_measure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

#include "player/player.h"
#include "tests/song/song_module.h"

namespace {

constexpr int32_t OUTPUT_CLAMP = 32500;  // the sound output's clamp
constexpr size_t BLOCK_FRAMES = 256;  // at most: a block also ends where a tick is due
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

// Radix-2 FFT of one power-of-two size, its tables made once. Two real frames
// go through one complex transform, the first as the real part and the second
// as the imaginary part, and are told apart by the symmetry of a real frame's
// spectrum.
struct PairFft {
    size_t n;
    std::vector<double> window;  // Hann
    std::vector<size_t> reversed;  // bit-reversed index
    std::vector<std::complex<double>> twiddle;
    std::vector<std::complex<double>> z;
    size_t Bins() const { return n / 2 + 1; }
};

PairFft MakePairFft(size_t n)
{
    PairFft f{n, Hann(n), std::vector<size_t>(n), std::vector<std::complex<double>>(n / 2),
              std::vector<std::complex<double>>(n)};
    size_t bits = 0;
    while ((size_t{1} << bits) < n) bits++;
    for (size_t k = 0; k < n; k++)
        for (size_t b = 0; b < bits; b++) f.reversed[k] |= ((k >> b) & 1) << (bits - 1 - b);
    for (size_t k = 0; k < n / 2; k++) f.twiddle[k] = std::polar(1.0, -2 * std::numbers::pi * k / n);
    return f;
}

// |X(k)|^2, k = 0 .. n/2, of the Hann-windowed mono values from frame `at` into
// powerA and from frame `atB` into powerB.
void PairPower(PairFft& f, const SongRender& render, size_t at, size_t atB, double* powerA, double* powerB)
{
    const int32_t* a = render.values.data() + 2 * at;
    const int32_t* b = render.values.data() + 2 * atB;
    for (size_t k = 0; k < f.n; k++)
        f.z[f.reversed[k]] = {f.window[k] * (double(a[2 * k]) + a[2 * k + 1]),
                              f.window[k] * (double(b[2 * k]) + b[2 * k + 1])};
    for (size_t half = 1; half < f.n; half *= 2) {
        size_t stride = f.n / (2 * half);
        for (size_t start = 0; start < f.n; start += 2 * half) {
            for (size_t j = 0; j < half; j++) {
                std::complex<double> t = f.twiddle[j * stride] * f.z[start + j + half];
                f.z[start + j + half] = f.z[start + j] - t;
                f.z[start + j] += t;
            }
        }
    }
    for (size_t k = 0; k <= f.n / 2; k++) {
        std::complex<double> zk = f.z[k], zm = std::conj(f.z[(f.n - k) % f.n]);
        powerA[k] = std::norm(zk + zm) / 4;
        powerB[k] = std::norm(zk - zm) / 4;
    }
}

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
        // A block ends where the next tick is due, so a tick (and with it a new
        // row or order) only ever runs at a block's first frame, and the
        // position after the block is that of every frame in it.
        size_t frames = std::min(BLOCK_FRAMES, maxFrames - render.frames());
        size_t untilTick = state->tickRemainder / 256;
        if (untilTick > 0) frames = std::min(frames, untilTick);
        MxmRender(static_cast<uint32_t>(frames), block.data());
        uint16_t position = MxmGetPosition();
        if (uint32_t(position >> 8) >= endOrder) {
            render.reachedEnd = true;
            break;
        }
        for (size_t i = 0; i < 2 * frames; i++)
            render.values.push_back(std::clamp(block[i], -OUTPUT_CLAMP, OUTPUT_CLAMP));
        render.frameOrder.insert(render.frameOrder.end(), frames, static_cast<uint8_t>(position >> 8));
        render.frameRow.insert(render.frameRow.end(), frames, static_cast<uint8_t>(position));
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

std::array<double, MIX_BANDS> BandShares(const SongRender& render, size_t from, size_t to)
{
    constexpr size_t FRAME = 4096, HOP = FRAME / 2;
    PairFft fft = MakePairFft(FRAME);
    std::vector<size_t> band(fft.Bins());  // each bin's band; MIX_BANDS above the last edge
    for (size_t k = 0; k < band.size(); k++) {
        double hz = k * SONG_RATE / FRAME;
        band[k] = static_cast<size_t>(std::upper_bound(std::begin(MIX_BAND_EDGES_HZ), std::end(MIX_BAND_EDGES_HZ), hz) -
                                      std::begin(MIX_BAND_EDGES_HZ)) - 1;
    }
    std::vector<size_t> starts;
    for (size_t at = from; at + FRAME <= to; at += HOP) starts.push_back(at);
    std::vector<double> a(fft.Bins()), b(fft.Bins());
    double energy[MIX_BANDS + 1] = {}, whole = 0;
    for (size_t i = 0; i < starts.size(); i += 2) {
        bool pair = i + 1 < starts.size();
        PairPower(fft, render, starts[i], starts[pair ? i + 1 : i], a.data(), b.data());
        for (size_t k = 0; k < a.size(); k++) {
            // Bins 1 .. n/2 - 1 stand for their negative frequencies too.
            double p = (a[k] + (pair ? b[k] : 0)) * (k == 0 || k == a.size() - 1 ? 1 : 2);
            energy[band[k]] += p;
            whole += p;
        }
    }
    std::array<double, MIX_BANDS> shares{};
    for (size_t i = 0; i < MIX_BANDS; i++) shares[i] = whole > 0 ? energy[i] / whole : 0;
    return shares;
}

BeatFold OnsetsOnTheBeat(const SongRender& render)
{
    constexpr size_t FRAME = 1024, HOP = 256, ROWS_PER_BEAT = SONG_ROWS_PER_BEAT;
    PairFft fft = MakePairFft(FRAME);
    std::array<double, ROWS_PER_BEAT> flux{}, rows{};  // rows: how many rows of the render hold each place
    for (size_t k = 0; k < render.frames(); k++)
        if (k == 0 || render.frameRow[k] != render.frameRow[k - 1] || render.frameOrder[k] != render.frameOrder[k - 1])
            rows[render.frameRow[k] % ROWS_PER_BEAT]++;

    // Before the render, silence.
    std::vector<double> previous(fft.Bins(), 0.0), a(fft.Bins()), b(fft.Bins());
    auto add = [&](const std::vector<double>& power, size_t start) {
        double rise = 0;
        for (size_t k = 0; k < power.size(); k++) rise += std::max(0.0, power[k] - previous[k]);
        flux[render.frameRow[start + FRAME - 1] % ROWS_PER_BEAT] += rise;
        previous = power;
    };
    for (size_t at = 0; at + FRAME <= render.frames(); at += 2 * HOP) {
        bool pair = at + HOP + FRAME <= render.frames();
        PairPower(fft, render, at, pair ? at + HOP : at, a.data(), b.data());
        add(a, at);
        if (pair) add(b, at + HOP);
    }

    BeatFold fold{};
    double sum = 0;
    std::complex<double> resultant = 0;
    for (size_t s = 0; s < ROWS_PER_BEAT; s++) {
        fold.slotOnset[s] = rows[s] > 0 ? flux[s] / rows[s] : 0;
        sum += fold.slotOnset[s];
        resultant += std::polar(fold.slotOnset[s], 2 * std::numbers::pi * s / ROWS_PER_BEAT);
    }
    double strongest = *std::max_element(fold.slotOnset.begin(), fold.slotOnset.end());
    fold.emphasis = sum > 0 ? strongest / (sum / ROWS_PER_BEAT) : 0;
    fold.alignment = sum > 0 ? std::abs(resultant) / sum : 0;
    return fold;
}
