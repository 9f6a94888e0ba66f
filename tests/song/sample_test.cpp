// The samples as the player reads them after the load: they start and end
// without a click, loop without a step or a kink, carry no offset, and every
// pitched instrument's loop holds a C in the octave its part assumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "tests/song/song_module.h"

namespace {

struct Sample {
    uint32_t instrument;
    std::vector<int> values;  // sampleEnd values and the guard
    uint32_t loopStart, sampleEnd;
    uint8_t flags;
    int16_t relativePitch;
    bool looped() const { return flags & (SAMPLE_LOOP | SAMPLE_PINGPONG); }
    bool pingPong() const { return flags & SAMPLE_PINGPONG; }
};

std::vector<Sample> Samples()
{
    const std::vector<uint8_t>& m = CommittedModule();
    MxmHeader h = ReadHeader(m);
    std::vector<int8_t> data = DecodedSampleData(m);
    std::vector<Sample> samples;
    for (uint32_t n = 1; n <= h.instrumentCount; n++) {
        MxmSample s = ReadSample(m, h.instrumentOffsets[n - 1]);
        const int8_t* v = data.data() + (h.sampleOffsets[s.sampleIndex] - h.sampleDataOffset);
        samples.push_back({n, std::vector<int>(v, v + s.sampleEnd + 1), s.loopStart, s.sampleEnd, s.flags,
                           s.relativePitch});
    }
    return samples;
}

// The loop as it plays: a ping-pong loop forwards and back again.
std::vector<double> Cycle(const Sample& s)
{
    std::vector<double> u(s.values.begin() + s.loopStart, s.values.begin() + s.sampleEnd);
    if (s.pingPong()) {
        u.push_back(s.values[s.sampleEnd - 1]);
        for (uint32_t k = s.sampleEnd - 1; k > s.loopStart; k--) u.push_back(s.values[k]);
    }
    return u;
}

// Period of the loop's waveform in values: the first strong peak of its
// circular autocorrelation, refined between neighbouring lags.
double Period(const std::vector<double>& u)
{
    size_t n = u.size();
    std::vector<double> r(n / 2 + 2, 0.0);
    for (size_t lag = 0; lag < r.size(); lag++)
        for (size_t k = 0; k < n; k++) r[lag] += u[k] * u[(k + lag) % n];
    double best = 0;
    for (size_t lag = 4; lag + 1 < r.size(); lag++) best = std::max(best, r[lag]);
    for (size_t lag = 4; lag + 1 < r.size(); lag++) {
        if (r[lag] >= 0.85 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) {
            double a = r[lag - 1], b = r[lag], c = r[lag + 1];
            double denominator = a - 2 * b + c;
            return lag + (denominator != 0 ? 0.5 * (a - c) / denominator : 0.0);
        }
    }
    return 0;
}

}  // namespace

TEST(SongSamples, StartFromSilenceAndOneShotsEndInIt)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE("instrument " + std::to_string(s.instrument));
        EXPECT_LE(std::abs(s.values[0]), 2);
        if (!s.looped()) {
            EXPECT_LE(std::abs(s.values[s.sampleEnd - 1]), 2);
        }
    }
}

TEST(SongSamples, CarryNoOffset)
{
    for (const Sample& s : Samples()) {
        SCOPED_TRACE("instrument " + std::to_string(s.instrument));
        std::vector<double> part = s.looped() ? Cycle(s) : std::vector<double>(s.values.begin(), s.values.end() - 1);
        double sum = 0;
        for (double v : part) sum += v;
        EXPECT_LE(std::fabs(sum / part.size()), 1.0);
    }
}

TEST(SongSamples, LoopsTurnWithoutAStep)
{
    for (const Sample& s : Samples()) {
        if (!s.looped()) continue;
        SCOPED_TRACE("instrument " + std::to_string(s.instrument));
        const std::vector<int>& v = s.values;
        if (s.pingPong()) {
            // The turn at the loop start reads the value below it: the wave must
            // be mirrored there.
            EXPECT_LE(std::abs(v[s.loopStart - 1] - v[s.loopStart + 1]), 1);
        } else {
            int largest = 0;
            for (uint32_t k = s.loopStart; k + 1 < s.sampleEnd; k++)
                largest = std::max(largest, std::abs(v[k + 1] - v[k]));
            EXPECT_LE(std::abs(v[s.loopStart] - v[s.sampleEnd - 1]), largest) << "the jump back to the loop start";
        }
    }
}

TEST(SongSamples, PitchedInstrumentsHoldACInTheirLoops)
{
    // Octaves from C-4 (261.63 Hz) that each instrument's note 49 sounds, at the
    // rate its relative pitch gives, before the player rounds its steps down. The
    // loops lean up to 16 cents sharp where that rounding pulls the played notes
    // flat; what is heard is checked on the player's output by the tuning test.
    const struct {
        uint32_t instrument;
        int octaves;
    } PITCHED[] = {
        {1, 0},   // lead
        {5, -1},  // pad
        {7, 0},   // strings
        {8, -2},  // bass
        {9, 1},   // strings, bright
        {10, 1},  // strings, high
        {11, 2},  // bell
    };
    std::vector<Sample> samples = Samples();
    for (auto [instrument, octaves] : PITCHED) {
        SCOPED_TRACE("instrument " + std::to_string(instrument));
        const Sample& s = samples[instrument - 1];
        double period = Period(Cycle(s));
        ASSERT_GT(period, 0);
        double frequency = 8363.0 * std::exp2(s.relativePitch / 3072.0) / period;
        double cents = 1200 * std::log2(frequency / 261.6256) - 1200 * octaves;
        EXPECT_GT(cents, -5.0) << "period " << period;
        EXPECT_LT(cents, 20.0) << "period " << period;
    }
}
