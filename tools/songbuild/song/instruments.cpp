// The song's eleven instruments: their envelopes and the recipes that draw their
// samples. Compiled into songbuild; nothing here runs in the demo.
//
// Tuning. A note n of an instrument with relative pitch r plays its sample at
// 8363 * 2^((n - 49) / 12 + r / 3072) values per second; the player's step is
// that rate in 1/1024 of a value per output frame, rounded down to an even
// number, which makes every note a few cents flat, more so at low rates. A
// waveform whose period is P values therefore sounds about that rate / P.
// Every pitched instrument sounds its written note at A = 440 Hz, in the octave
// where the part lies: note 49 is C-4 (261.6 Hz), so a note sounds k octaves
// from the written one when note 49 sounds 261.6 * 2^k Hz. The relative pitches
// and loop lengths are fixed by the module's frame, so each period is the
// whole fraction of its loop nearest to a C; the drawn tuning leans a little
// sharp where the rounding of the steps pulls the played notes flat:
//
//   instrument    note 49 sounds  period in values         drawn       as played (mean)
//   1 lead        C-4 (263 Hz)    5664 / 264 (ping-pong)   +9.0 cents  +2.4 cents
//   5 pad         C-3 (131 Hz)    12458 / 197 (ping-pong)  +7.9        +4.4
//   7 strings     C-4             1942 / 77 (ping-pong)    +10.3       +2.6
//   8 bass        C-2 (65.8 Hz)   2624 / 26 (ping-pong)    +9.6        +1.4
//   9 strings     C-5 (527 Hz)    1222 / 97 (ping-pong)    +12.0       +1.0
//   10 strings    C-5 (528 Hz)    2012 / 160 (ping-pong)   +15.2       +4.1
//   11 bell       C-6 (1050 Hz)   438 / 55 (ping-pong)     +6.0        +1.3
//
// ("as played": measured on the player's output over the notes the song gives
// each instrument, vibrato included; song_tests prints every note.)
// The frame's fixed relative pitches decide what each slot can play: the
// forward 384-value loop of instrument 4 holds no period within 28 cents of
// any C below C-7, so it is the clap, a one-shot over a silent loop; the bass
// lives in instrument 8, whose loop holds C-2 exactly enough. The pattern notes
// stay within 49..76, so the bass sounds two octaves below its written notes and
// the pad one; the bell sounds two above, as a glockenspiel does.
//
// A ping-pong loop from a to b plays a, ..., b, ..., a, ... so a sum of cosines
// that all peak at a, with frequencies that are whole multiples of 1 / (2 (b - a))
// cycles per value, is symmetric about both ends and plays exactly as if it ran
// on forwards: the loop turns without a kink. That is why those periods are
// 2 (b - a) / j. A forward loop needs whole periods. The drums (2, 3, 4, 6) are
// unpitched.
#include <algorithm>
#include <cmath>

#include "tools/songbuild/recipe.h"
#include "tools/songbuild/synth.h"

namespace {

// Raised-cosine ramp from 0 at n = 0 to 1 at n = length.
double Ramp(double n, double length)
{
    if (n >= length) return 1.0;
    if (n <= 0) return 0.0;
    return 0.5 - 0.5 * SynthCos(SYNTH_PI * n / length);
}

// A random sign per partial keeps the peak of a cosine sum low: with all signs
// equal every partial would peak together at the loop start.
double Sign(SynthNoise& noise)
{
    return (SynthNext(noise) & 0x10000) ? 1.0 : -1.0;
}

// The gain of a two-pole low-pass with its corner at harmonic `corner`, at
// harmonic h: the recipes darken their tones with it.
double LowPass(int h, double corner)
{
    double q = h / corner;
    return 1.0 / std::sqrt(1 + q * q * q * q);
}

// Scales values so that the loop's (or the whole sample's) peak is `peak`.
void Normalise(std::vector<double>& values, size_t begin, double peak)
{
    double found = SynthPeak(values, begin, values.size());
    double before = SynthPeak(values, 0, begin);
    SynthScale(values, peak / std::max(found, before));
}

// One layer of a ping-pong tone: harmonics h = 1, 2, ... of the frequency
// j / (2 * loopLength), up to `highest` cycles per value, amplitude weight(h).
void AddLayer(std::vector<SynthPartial>& partials, const SongInstrumentFrame& frame, int j, double gain, double highest,
              double (*weight)(int h), SynthNoise& noise)
{
    double base = j / (2.0 * (frame.sampleEnd - frame.loopStart));
    for (int h = 1; h * base <= highest; h++)
        partials.push_back({h * base, gain * weight(h) * Sign(noise), 0.0});
}

// Ping-pong tone: the partials as cosines peaking at the loop start, faded in
// over the values before it (the value just below the loop start is read when
// the loop turns there, so the fade ends one value earlier).
void RenderPingPong(const SongInstrumentFrame& frame, std::vector<double>& values,
                    const std::vector<SynthPartial>& partials, double peak)
{
    SynthAddPartials(values, partials, frame.loopStart);
    double fade = frame.loopStart > 1 ? frame.loopStart - 1.0 : 1.0;
    for (size_t n = 0; n < frame.loopStart; n++) values[n] *= Ramp(static_cast<double>(n), fade);
    Normalise(values, frame.loopStart, peak);
}

// --- 1: lead. Three slightly detuned layers of a hollow saw (odd harmonics
// stronger), about 7 cents apart, so the lead shimmers while it holds; rolled
// off above its fourth harmonic and drawn to a peak of 0.55, so that the hook
// sits in front of the chords without crowding the mids the bass and the beat
// need.
double LeadWeight(int h)
{
    return (h % 2 ? 1.0 : 0.55) / h * LowPass(h, 4);
}

void RenderLead(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    SynthNoise noise{101};
    std::vector<SynthPartial> partials;
    AddLayer(partials, frame, 264, 1.0, 0.42, LeadWeight, noise);
    AddLayer(partials, frame, 263, 0.75, 0.42, LeadWeight, noise);
    AddLayer(partials, frame, 265, 0.75, 0.42, LeadWeight, noise);
    RenderPingPong(frame, values, partials, 0.55);
}

// --- 2: kick, drawn for note 49 (8355 values per second): a sine that falls
// from 170 Hz to 45 Hz, below the bass's lowest note, with a short click,
// driven into saturation so that its body is nearly square (the most weight a
// peak allows) while it holds at full level for 50 ms; then it dies away within
// 20 ms, inside the beat's first row (60 ms), so that its weight lands on the
// beat and does not rumble on against the bass in the row after. It is silent
// long before the sample ends.
void RenderKick(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    const double rate = 8355.0;
    SynthNoise noise{202};
    std::vector<double> level(values.size());
    double click = 0;
    for (size_t n = 0; n < values.size(); n++) {
        double t = n / rate;
        double phase = 2 * SYNTH_PI * (45.0 * t + 125.0 * 0.010 * (1.0 - SynthExp(-t / 0.010)));
        double body = SynthSin(phase) * (1.0 - SynthExp(-t / 0.0006));
        click += 0.45 * (SynthUniform(noise) - click);
        double x = 2.5 * (body + 0.3 * click * SynthExp(-t / 0.0015));
        x = std::max(-1.0, std::min(1.0, x));
        // Saturated first, so that the decay after the hold shapes the level.
        level[n] = (t < 0.05 ? 1.0 : SynthExp(-(t - 0.05) / 0.006)) * Ramp(static_cast<double>(n), 3);
        values[n] = x * (1.5 - 0.5 * x * x) * level[n];
    }
    // No offset: the mean comes out in proportion to the level, so the kick
    // still starts and ends at zero (a high-pass would tilt the square body).
    double mean = 0, weight = 0;
    for (size_t n = 0; n < values.size(); n++) mean += values[n], weight += level[n];
    for (size_t n = 0; n < values.size(); n++) values[n] -= mean * level[n] / weight;
    Normalise(values, 0, 0.97);
    (void)frame;
}

// --- 3: snare and open hat. A burst of noise over a 28-value loop of random
// harmonics that sounds from the first value on and settles to a steady level
// at the loop: at note 56 the loop is the snare's 230 Hz body and buzz, at
// notes near 76 a metallic sizzle for the open hat.
void RenderSnare(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    SynthNoise noise{303};
    const size_t loop = frame.sampleEnd - frame.loopStart;
    std::vector<double> ring(loop, 0.0);
    for (size_t h = 1; 2 * h < loop; h++) {
        double amplitude = (0.6 + 0.4 * h / (loop / 2.0)) * (0.5 + 0.25 * (SynthUniform(noise) + 1));
        double phase = SYNTH_PI * SynthUniform(noise);
        for (size_t m = 0; m < loop; m++)
            ring[m] += amplitude * SynthCos(2 * SYNTH_PI * h * m / static_cast<double>(loop) + phase);
    }
    double ringPeak = SynthPeak(ring, 0, loop);
    const double attack = frame.loopStart;
    const double ringLevel = 0.32;
    const double crossfade = 80;
    for (size_t n = 0; n < values.size(); n++) {
        double tone = ring[(n + loop - frame.loopStart % loop) % loop] / ringPeak;
        if (n >= frame.loopStart) {
            values[n] = ringLevel * tone;
            continue;
        }
        double rest = 1.0 - n / attack;  // 1 -> 0, flat at the loop start
        double ringEnvelope = ringLevel + (0.55 - ringLevel) * rest * rest;
        double noiseEnvelope = 0.9 * SynthExp(-static_cast<double>(n) / 110.0) *
                               (1.0 - Ramp(n - (attack - crossfade), crossfade));
        values[n] = (noiseEnvelope * SynthUniform(noise) + ringEnvelope * tone) * Ramp(static_cast<double>(n), 3);
    }
    Normalise(values, 0, 0.95);
}

// --- 4: clap, drawn for note 49 (14040 values per second): three short bursts
// of band-limited noise 11 ms apart and a decaying tail, all over before the
// loop, which is silent. Its frame loops forward over 384 values without an
// envelope, so no steady tone could sound a C there; a one-shot over a silent
// loop asks nothing of the loop's length.
void RenderClap(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    const double rate = 14040.0;
    SynthNoise noise{404};
    std::vector<double> burst(frame.loopStart, 0.0);
    for (double& v : burst) v = SynthUniform(noise);
    SynthHighPass(burst, 1.0 - SynthExp(-2 * SYNTH_PI * 900.0 / rate));
    SynthLowPass(burst, 1.0 - SynthExp(-2 * SYNTH_PI * 3200.0 / rate));
    const double starts[] = {0.0, 0.011, 0.022, 0.033};
    const double tails[] = {0.0025, 0.0025, 0.0025, 0.040};
    const size_t fade = 300;
    for (size_t n = 0; n < frame.loopStart; n++) {  // the loop stays silent
        double t = n / rate, level = 0;
        for (int k = 0; k < 4; k++)
            if (t >= starts[k]) level = std::max(level, SynthExp(-(t - starts[k]) / tails[k]) * (k == 3 ? 0.8 : 1.0));
        double end = Ramp(static_cast<double>(frame.loopStart - 1 - n), fade);
        values[n] = burst[n] * level * end * Ramp(static_cast<double>(n), 3);
    }
    Normalise(values, 0, 0.95);
}

// --- 5: pad. Three layers of a soft sawtooth 9 cents apart and a faint octave
// 4 cents sharp: a wide, slowly beating chord pad, rolled off above its third
// harmonic so that it fills the low mids under the strings. Its close chord
// tones beat against each other and the bass wherever it sounds, so it is
// drawn to a peak of 0.75 and its level set in the patterns.
double PadWeight(int h)
{
    return 1.0 / h * LowPass(h, 3);
}

void RenderPad(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    SynthNoise noise{505};
    std::vector<SynthPartial> partials;
    AddLayer(partials, frame, 197, 1.0, 0.40, PadWeight, noise);
    AddLayer(partials, frame, 196, 0.8, 0.40, PadWeight, noise);
    AddLayer(partials, frame, 198, 0.8, 0.40, PadWeight, noise);
    AddLayer(partials, frame, 395, 0.3, 0.40, PadWeight, noise);
    RenderPingPong(frame, values, partials, 0.75);
}

// --- 6: closed hat, and at low notes the noise layer of the snare: bright
// noise with a few metallic square partials, decaying within the sample.
void RenderHat(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    SynthNoise noise{606};
    const double metal[] = {0.0731, 0.1083, 0.1317, 0.1861, 0.1922, 0.2847};
    for (size_t n = 0; n < values.size(); n++) {
        double m = 0;
        for (double f : metal) m += SynthSin(2 * SYNTH_PI * f * n) > 0 ? 1.0 : -1.0;
        values[n] = 0.8 * SynthUniform(noise) + 0.08 * m;
    }
    SynthHighPass(values, 0.35);
    for (size_t n = 0; n < values.size(); n++)
        values[n] *= Ramp(static_cast<double>(n), 3) * SynthExp(-static_cast<double>(n) / 110.0) *
                     Ramp(static_cast<double>(values.size() - 1 - n), 40);
    Normalise(values, 0, 0.95);
    (void)frame;
}

// --- 7, 9, 10: the string section. Each plays one voice of the chords with
// the instrument's auto-vibrato; the bow's swell is drawn into the values before
// the loop, and a faint detuned octave layer (2j + 1) gives the ensemble its beat.
// 7 plays the four voices as written; 9 and 10 sound an octave above the written
// note, where their loops offer a C within a few cents. Rolled off above the
// fourth harmonic (7) and the third (9, 10) and drawn to a peak of 0.72: warm
// and behind the lead, as they lie in the mids.
double StringWeight(int h)
{
    return 1.0 / h * LowPass(h, 4);
}

double ViolinWeight(int h)
{
    return (h % 2 ? 1.0 : 0.7) / h * LowPass(h, 3);
}

void RenderSection(const SongInstrumentFrame& frame, std::vector<double>& values, int j, double (*weight)(int h),
                   uint32_t seed)
{
    SynthNoise noise{seed};
    std::vector<SynthPartial> partials;
    AddLayer(partials, frame, j, 1.0, 0.42, weight, noise);
    AddLayer(partials, frame, 2 * j + 1, 0.18, 0.42, weight, noise);
    AddLayer(partials, frame, 2 * j - 1, 0.18, 0.42, weight, noise);
    SynthAddPartials(values, partials, frame.loopStart);
    // The swell: slow at first, level by the loop start.
    double length = frame.loopStart - 1.0;
    for (size_t n = 0; n < frame.loopStart; n++) {
        double a = Ramp(static_cast<double>(n), length);
        values[n] *= a * a * (3 - 2 * a);
    }
    Normalise(values, frame.loopStart, 0.72);
}

void RenderStrings(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    RenderSection(frame, values, 77, StringWeight, 707);
}

void RenderStringsBright(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    RenderSection(frame, values, 97, ViolinWeight, 909);
}

void RenderStringsHigh(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    RenderSection(frame, values, 160, ViolinWeight, 1010);
}

// --- 8: bass. A round tone, three times as strong in its fundamental as a
// sawtooth and hollow (the even harmonics at 0.3), whose brightness falls over
// the values before the loop (a light pluck drawn into the sample) while its
// level settles to 0.8 and then holds, so the note keeps its weight for as long
// as it lasts and the ping-pong loop repeats a constant wave: cosines that peak
// at the loop start, with signs chosen at random to keep the peak low. With the
// even harmonics soft, the strong partials lie two fundamentals apart: in a
// window as short as a row, partials one fundamental apart share their bins
// and swell and fade against each other, so a held note would seem to move.
// Note 49 sounds C-2, two octaves below the written note.
void RenderBass(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    const double base = 26 / (2.0 * (frame.sampleEnd - frame.loopStart));
    const double attack = frame.loopStart;
    SynthNoise noise{808};
    std::vector<double> signs;
    for (int h = 1; h * base <= 0.42; h++) signs.push_back(Sign(noise));
    for (size_t n = 0; n < values.size(); n++) {
        double rest = n < attack ? 1.0 - n / attack : 0.0;
        double g = rest * rest * rest * rest;  // 1 -> 0, flat at the loop
        double cutoff = 3.0 + 9.0 * g;
        double sum = 0;
        for (int h = 1; h <= static_cast<int>(signs.size()); h++) {
            double q = h / cutoff;
            double amplitude = (h == 1 ? 3.0 : h % 2 ? 1.0 : 0.3) / h / std::sqrt(1 + q * q * q * q);
            amplitude *= 1 + 0.2 * SynthExp(-(h - cutoff) * (h - cutoff) / 3.0);
            sum += signs[h - 1] * amplitude * SynthCos(2 * SYNTH_PI * h * base * (n - attack));
        }
        values[n] = sum * (0.8 + 0.2 * g) * Ramp(static_cast<double>(n), 24);
    }
    Normalise(values, 0, 0.95);
}

// --- 11: bell for the arpeggios: a mallet-like tone whose 219-value loop
// holds a C only two octaves above the written note (like a glockenspiel's),
// where three partials fit below the highest frequency the sample can carry.
// Its panning envelope sweeps each group of four notes across the stereo field.
// The upper partials are soft and the peak 0.57: a mellow chime, not a glint.
double BellWeight(int h)
{
    const double w[] = {0, 1.0, 0.16, 0.1};
    return h <= 3 ? w[h] : 0.0;
}

void RenderBell(const SongInstrumentFrame& frame, std::vector<double>& values)
{
    SynthNoise noise{1111};
    std::vector<SynthPartial> partials;
    AddLayer(partials, frame, 55, 1.0, 0.42, BellWeight, noise);
    RenderPingPong(frame, values, partials, 0.57);
}

}  // namespace

// clang-format off
const SongRecipe SONG_RECIPES[SONG_INSTRUMENTS] = {
    // 1: lead. Opens in 6 ticks and holds at 56; released, it dies away over 20
    // ticks. Its volume loop (points 3 to 5) ends on the last point, which the
    // envelope never leaves, so the loop never repeats. The panning sways across
    // a bar (48 + 48 ticks, from point 3 back to point 1) and on across legato
    // notes; point 3 lasts 2 ticks, as a loop end of 1 tick is passed before the
    // loop is taken.
    {"lead",
     {{{1, 24}, {5, 64}, {4, 56}, {6, 36}, {10, 14}, {0, 0}}, 2, 3, 5},
     {{{6, 32}, {48, 14}, {48, 50}, {2, 14}, {1, 32}, {0, 32}}, 255, 1, 3},
     RenderLead, false},
    {"kick", {}, {}, RenderKick, true},
    // 3: snare and open hat; a key off lets the sizzle die away.
    {"snare",
     {{{2, 64}, {2, 46}, {3, 30}, {3, 14}, {4, 6}, {6, 2}, {0, 0}}, 2, 0, 255},
     {},
     RenderSnare, false},
    {"clap", {}, {}, RenderClap, false},
    // 5: pad. Swells in over 30 ticks; released, it dies away over about 2 seconds.
    {"pad",
     {{{30, 0}, {20, 64}, {30, 36}, {40, 12}, {0, 0}}, 1, 0, 255},
     {},
     RenderPad, false},
    {"hat",
     {{{1, 64}, {2, 48}, {2, 16}, {0, 0}}, 1, 0, 255},
     {},
     RenderHat, false},
    // 7, 9, 10: hold while the key is down, fade over 24 ticks after it.
    {"strings", {{{24, 64}, {0, 0}}, 0, 0, 255}, {}, RenderStrings, false},
    // 8: bass. Holds while the key is down; a new note cuts the old one where it
    // stands, and the settled level keeps that cut small.
    {"bass", {{{2, 64}, {0, 0}}, 0, 0, 255}, {}, RenderBass, false},
    {"strings bright", {{{24, 64}, {0, 0}}, 0, 0, 255}, {}, RenderStringsBright, false},
    {"strings high", {{{24, 64}, {0, 0}}, 0, 0, 255}, {}, RenderStringsHigh, false},
    // 11: bell. Dies away over four sixteenth notes to a faint 10; notes without
    // an instrument continue the envelopes, so a group of four decays and sweeps
    // left, right and back to the middle. The panning loop (points 1 to 4) ends on
    // the last point, so the sweep runs once per group and rests in the middle.
    {"bell",
     {{{1, 64}, {4, 52}, {8, 34}, {12, 18}, {0, 10}}, 255, 0, 255},
     {{{4, 24}, {10, 8}, {10, 56}, {4, 40}, {0, 32}}, 255, 1, 4},
     RenderBell, false},
};
// clang-format on
