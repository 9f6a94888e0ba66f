// The balance of the song's mix: how its energy spreads over the bass, the
// low mids, the mids and the presence band, and how strongly its onsets fall
// on the beat, measured on the render until order 37 begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tests/song/audio_measure.h"

namespace {

// Rows of ten hops of the onset frames: every row's first frame meets the
// frames at the same phase, so the flux of a burst at a row's start is its
// energy times one constant. (The song's rows of 2646 frames meet them at
// every phase, which evens out over its hundreds of rows.)
constexpr size_t BALANCE_ROW_FRAMES = 2560;

// A render whose mono mix is mono(k) at frame k of `seconds`, in rows of
// BALANCE_ROW_FRAMES, 64 to an order. A silent row of one onset frame goes
// before them (row 63 of order 0), so that a burst at the first row enters
// the frames as every later one does.
SongRender BalanceRender(double seconds, double (*mono)(size_t frame))
{
    constexpr size_t LEAD = 1024;
    SongRender r;
    const size_t frames = static_cast<size_t>(seconds * SONG_RATE);
    for (size_t k = 0; k < LEAD + frames; k++) {
        int32_t v = k < LEAD ? 0 : static_cast<int32_t>(std::lround(mono(k - LEAD) / 2));
        r.values.push_back(v);
        r.values.push_back(v);
        size_t row = k < LEAD ? 63 : 64 + (k - LEAD) / BALANCE_ROW_FRAMES;
        r.frameOrder.push_back(static_cast<uint8_t>(row / 64));
        r.frameRow.push_back(static_cast<uint8_t>(row % 64));
    }
    return r;
}

}  // namespace

TEST(SongBalance, MeasuresReadKnownSignals)
{
    // Five tones well inside their bands, with 40, 25, 20, 10 and 5 % of the
    // energy; the last one, at 10 kHz, counts only in the whole.
    SongRender tones = BalanceRender(3, [](size_t k) {
        const double hz[] = {70, 300, 1000, 3000, 10000}, share[] = {0.40, 0.25, 0.20, 0.10, 0.05};
        double v = 0;
        for (int i = 0; i < 5; i++) v += 8000 * std::sqrt(share[i]) * std::sin(2 * std::numbers::pi * hz[i] * k / SONG_RATE);
        return v;
    });
    std::array<double, MIX_BANDS> shares = BandShares(tones, 0, tones.frames());
    const double expected[MIX_BANDS] = {0.40, 0.25, 0.20, 0.10};
    for (size_t i = 0; i < MIX_BANDS; i++) EXPECT_NEAR(shares[i], expected[i], 0.002) << "band " << i;

    // The same noise burst at the start of rows, by place in the beat with the
    // energy 8, 0, 1, 0, 2, 0, 1, 0: the beat's first row is 8 / 1.5 times the
    // mean, and the resultant of 8 - 2 (the quarter places cancel) is half the sum.
    SongRender bursts = BalanceRender(12, [](size_t k) {
        const double energy[8] = {8, 0, 1, 0, 2, 0, 1, 0};
        size_t row = k / BALANCE_ROW_FRAMES, into = k % BALANCE_ROW_FRAMES;
        if (into >= 800) return 0.0;
        uint32_t seed = static_cast<uint32_t>(into) * 2654435761u + 1;
        seed ^= seed >> 15;
        seed *= 2246822519u;
        seed ^= seed >> 13;
        double noise = (seed >> 8) / double(1 << 24) * 2 - 1;
        return 6000 * std::sqrt(energy[row % 8]) * noise * std::exp(-double(into) / 150);
    });
    BeatFold fold = OnsetsOnTheBeat(bursts);
    EXPECT_NEAR(fold.emphasis, 8 / 1.5, 0.01);
    EXPECT_NEAR(fold.alignment, 0.5, 0.002);
    for (size_t s = 0; s < 8; s++)
        EXPECT_NEAR(fold.slotOnset[s] / fold.slotOnset[0], (s == 0 ? 8 : s == 4 ? 2 : s % 2 ? 0 : 1) / 8.0, 0.002)
            << "place " << s << " in the beat";
}

TEST(SongBalance, BassCarriesWeightAndTheBeatStandsOut)
{
    const SongRender& r = CommittedSongRender();
    ASSERT_TRUE(r.reachedEnd) << "the song should reach order 37 within 200 seconds";
    std::array<double, MIX_BANDS> shares = BandShares(r, 0, r.frames());
    BeatFold fold = OnsetsOnTheBeat(r);
    std::printf("energy below 120 Hz %4.1f %%, 120-500 Hz %4.1f %%, 500 Hz-2 kHz %4.1f %%, 2-6 kHz %4.1f %%\n",
                100 * shares[0], 100 * shares[1], 100 * shares[2], 100 * shares[3]);
    std::printf("onset per row by place in the beat:");
    for (double o : fold.slotOnset) std::printf(" %.3g", o);
    std::printf("\nbeat emphasis %.2f, alignment with the beat %.2f\n", fold.emphasis, fold.alignment);

    EXPECT_GE(shares[0], 0.30) << "the bass and the kick carry the mix";
    EXPECT_LE(shares[2], 0.28) << "the mids leave room for them";
    EXPECT_GE(fold.emphasis, 3.0) << "the beat's strongest row stands out";
    EXPECT_EQ(std::max_element(fold.slotOnset.begin(), fold.slotOnset.end()) - fold.slotOnset.begin(), 0)
        << "and it is the beat's first row";
}
