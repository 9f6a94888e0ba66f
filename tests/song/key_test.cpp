// The key the song is heard in: the chroma of each eight-second section of the
// render (until order 37 begins) set against the major and minor key profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <string>

#include "tests/song/audio_measure.h"

namespace {

using Chroma = std::array<double, 12>;  // pitch class 0 is C

constexpr double SECTION_SECONDS = 8;
const char* const PITCH_CLASSES[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
constexpr int A = 9;
// A section may lean to A minor, its relative C major or a key on the root of
// another of the song's chords: A, C, D, E, F, G.
constexpr int CHORD_ROOTS[] = {9, 0, 2, 4, 5, 7};

// Probe-tone ratings of the twelve degrees from the tonic up.
constexpr Chroma MAJOR = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr Chroma MINOR = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

struct Key {
    int tonic;
    bool minor;
    double clarity;  // the profile's correlation with the chroma
    std::string Name() const { return std::string(PITCH_CLASSES[tonic]) + (minor ? " minor" : " major"); }
};

// DFT energy at every equal-tempered pitch from A1 (MIDI 33) to A7 (105), by
// pitch class. One window over the whole section would resolve a quarter of a
// hertz, and a note a few cents off its pitch (the player's even steps,
// vibrato) would leave that pitch nothing but leakage, below the drums' noise.
// Each pitch is read instead in frames whose window has its first zero a
// semitone either side: a note within a few cents counts almost in full, a
// note on the neighbouring pitch falls on the zero.
Chroma SectionChroma(const SongRender& r, size_t from, size_t to)
{
    std::vector<double> mono = Mono(r, from, to);
    Chroma chroma{};
    for (int midi = 33; midi <= 105; midi++) {
        double hz = 440 * std::exp2((midi - 69) / 12.0);
        double seconds = 2 / (hz * (std::exp2(1 / 12.0) - 1));
        chroma[midi % 12] += FramedDftEnergy(mono, hz, static_cast<size_t>(seconds * SONG_RATE));
    }
    return chroma;
}

double Pearson(const Chroma& x, const Chroma& y)
{
    double mx = 0, my = 0;
    for (int i = 0; i < 12; i++) mx += x[i] / 12, my += y[i] / 12;
    double xy = 0, xx = 0, yy = 0;
    for (int i = 0; i < 12; i++) {
        xy += (x[i] - mx) * (y[i] - my);
        xx += (x[i] - mx) * (x[i] - mx);
        yy += (y[i] - my) * (y[i] - my);
    }
    return xy / std::sqrt(xx * yy);
}

Key BestKey(const Chroma& chroma)
{
    Key best{0, false, -2};
    for (int tonic = 0; tonic < 12; tonic++) {
        for (bool minor : {false, true}) {
            Chroma profile;
            for (int pc = 0; pc < 12; pc++) profile[pc] = (minor ? MINOR : MAJOR)[(pc - tonic + 12) % 12];
            double r = Pearson(chroma, profile);
            if (r > best.clarity) best = {tonic, minor, r};
        }
    }
    return best;
}

}  // namespace

TEST(SongKey, ProfilesNameTheKeyOfAScale)
{
    // A chroma shaped like a profile is that key, perfectly clear; a scale's
    // notes alone already point to it.
    Chroma aMinorProfile, cMajorScale{}, aHarmonicMinorScale{};
    for (int pc = 0; pc < 12; pc++) aMinorProfile[pc] = MINOR[(pc - A + 12) % 12];
    for (int pc : {0, 2, 4, 5, 7, 9, 11}) cMajorScale[pc] = 1;
    for (int pc : {9, 11, 0, 2, 4, 5, 8}) aHarmonicMinorScale[pc] = 1;
    aHarmonicMinorScale[A] = 2;
    const struct {
        Chroma chroma;
        const char* key;
    } CASES[] = {{aMinorProfile, "A minor"}, {cMajorScale, "C major"}, {aHarmonicMinorScale, "A minor"}};
    for (const auto& c : CASES) EXPECT_EQ(BestKey(c.chroma).Name(), c.key);
    EXPECT_NEAR(BestKey(aMinorProfile).clarity, 1.0, 1e-12);
}

TEST(SongKey, ChromaTakesInNotesOffTheirPitch)
{
    // An A minor chord (A2, C4, E4, A4), each note 12 cents sharp, as far as
    // the tuning lets a note stray, over noise 9 dB below it as the drums lay
    // under the song: the chord's three pitch classes hold the energy.
    SongRender chord;
    const size_t frames = static_cast<size_t>(SECTION_SECONDS * SONG_RATE);
    chord.frameOrder.assign(frames, 0);
    uint32_t seed = 1;
    for (size_t k = 0; k < frames; k++) {
        seed = seed * 1664525 + 1013904223;
        double v = 1730 * ((seed >> 8) / double(1 << 24) * 2 - 1);  // uniform, rms 1000
        for (int midi : {45, 60, 64, 69})
            v += 2000 * std::sin(2 * std::numbers::pi * 440 * std::exp2((midi - 69 + 0.12) / 12.0) * k / SONG_RATE);
        chord.values.push_back(static_cast<int32_t>(std::lround(v)));
        chord.values.push_back(static_cast<int32_t>(std::lround(v)));
    }
    Chroma chroma = SectionChroma(chord, 0, frames);
    double weakest = std::min({chroma[A], chroma[0], chroma[4]});
    for (int pc : {1, 2, 3, 5, 6, 7, 8, 10, 11}) EXPECT_LT(chroma[pc], weakest / 10) << PITCH_CLASSES[pc];
    EXPECT_EQ(BestKey(chroma).Name(), "A minor");
}

TEST(SongKey, SongIsInAMinorAndItsSectionsNearIt)
{
    const SongRender& r = CommittedSongRender();
    ASSERT_TRUE(r.reachedEnd) << "the song should reach order 37 within 200 seconds";
    const size_t length = static_cast<size_t>(SECTION_SECONDS * SONG_RATE);
    Chroma whole{};
    size_t sections = 0, nearKey = 0;
    for (size_t from = 0; from + length <= r.frames(); from += length, sections++) {
        Chroma chroma = SectionChroma(r, from, from + length);
        for (int pc = 0; pc < 12; pc++) whole[pc] += chroma[pc];
        Key key = BestKey(chroma);
        bool near = std::find(std::begin(CHORD_ROOTS), std::end(CHORD_ROOTS), key.tonic) != std::end(CHORD_ROOTS);
        nearKey += near;
        std::printf("section %6.1f s  %-9s  clarity %.3f%s\n", from / SONG_RATE, key.Name().c_str(), key.clarity,
                    near ? "" : "  (away from A minor)");
    }
    Key key = BestKey(whole);
    std::printf("whole song: %s, clarity %.3f; %zu of %zu sections near A minor\n", key.Name().c_str(), key.clarity,
                nearKey, sections);
    EXPECT_EQ(key.Name(), "A minor");
    EXPECT_GE(key.clarity, 0.7);
    ASSERT_GT(sections, 0u);
    EXPECT_GE(double(nearKey) / sections, 0.8);
}
