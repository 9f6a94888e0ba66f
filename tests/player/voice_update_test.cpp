// Envelopes, fadeout, auto-vibrato and pitch: what reaches the mixer each tick.
#include <gtest/gtest.h>

#include "testkit/player_fixture.h"

namespace {

WriterCell Note(uint32_t row, uint8_t note = 49)
{
    return {.row = row, .channel = 0, .note = note, .instrument = 1};
}

std::vector<int64_t> Play(const WriterModule& m, uint32_t ticks, const std::function<int64_t(TestPlayer&)>& probe)
{
    TestPlayer t(m);
    MxmStart(0);
    return t.Ticks(ticks, [&] { return probe(t); });
}

}  // namespace

TEST(Pitch, ExpPitchValues)
{
    TestPlayer t(CellModule({}));
    const std::pair<int32_t, uint32_t> cases[] = {
        {0, 6848}, {256, 6463}, {-3072, 13696}, {12288, 428}, {-18432, 438281}, {24576, 27},
        {-32768, 11131415},  // only the low 16 bits after adding 32768 count
        {32768, 11131415},
    };
    for (auto [x, r] : cases) EXPECT_EQ(MxmExpPitch(x), r) << x;
}

TEST(Pitch, StepsFromLinearAndAmigaPeriods)
{
    struct Case {
        bool linear;
        int32_t period;
        uint16_t step;
    };
    const Case cases[] = {
        {true, 0, 194},    {true, 256, 182},  // 183 made even
        {true, -3072, 388}, {true, 24576, 0},
        {false, 6848, 194}, {false, 1712, 776},
        {false, 428, 3104},  // 3105 made even
        {false, 99, 98},     // below 100 the period is its own step
        {false, -5, 0},      // negative periods divide as large unsigned values
    };
    for (const Case& c : cases) {
        WriterModule m = CellModule({});
        m.flags = c.linear ? MXM_LINEAR_FREQUENCIES : 0;
        TestPlayer t(m);
        EXPECT_EQ(MxmPeriodToStep(c.period), c.step) << c.period;
    }
}

TEST(Pitch, NotePeriods)
{
    WriterModule linear = CellModule({});
    TestPlayer t(linear);
    EXPECT_EQ(MxmNotePeriod(49, 0), 0);
    EXPECT_EQ(MxmNotePeriod(61, 0), -3072);
    EXPECT_EQ(MxmNotePeriod(49, -1744), 1744);
    EXPECT_EQ(MxmNotePeriod(1, -32768), -20480);  // 12288 + 32768 wraps in 16 bits
    WriterModule amiga = CellModule({});
    amiga.flags = 0;
    TestPlayer a(amiga);
    EXPECT_EQ(MxmNotePeriod(49, 0), 6848);
    EXPECT_EQ(MxmNotePeriod(61, 0), 3424);
}

TEST(VoiceUpdate, VolumeProduct)
{
    struct Case {
        uint8_t master, global;
        uint16_t fadeout;
        uint16_t mixVolume;
    };
    const Case cases[] = {
        {64, 64, 0x8000, 128},  // everything at full scale
        {64, 32, 0x8000, 64},   // global volume halves
        {64, 64, 0x4000, 64},   // fadeout halves
        {32, 64, 0x8000, 64},   // master volume halves
        {127, 64, 0x8000, 254},
    };
    for (const Case& c : cases) {
        TestPlayer t(CellModule({Note(0)}));
        MxmStart(0);
        MxmTick();
        Channel& ch = t.ch(0);
        MxmSetMasterVolume(c.master);
        t.p().globalVolume = c.global;
        ch.fadeout = c.fadeout;
        ch.workVolume = 64;
        MxmUpdateVoice(ch);
        EXPECT_EQ(ch.mixVolume, c.mixVolume) << int(c.master) << " " << int(c.global) << " " << c.fadeout;
    }
}

TEST(VoiceUpdate, VolumeEnvelopeRisesAndHoldsOnItsSustainPoint)
{
    WriterModule m = CellModule({Note(0), {.row = 30, .channel = 0, .note = NOTE_KEY_OFF}}, 1);
    m.instruments[0].volEnv = {{{20, 0}, {30, 48}, {10, 16}, {0, 16}}, 1, 0, 255};
    std::vector<int64_t> v = Play(m, 34, [](TestPlayer& t) { return t.ch(0).mixVolume; });
    EXPECT_EQ(v, (std::vector<int64_t>{0,  4,  8,  14, 18, 24, 28, 32, 38, 42,  // 0 to 48 over 20 ticks
                                       48, 52, 56, 62, 66, 72, 76, 80, 86, 90,  //
                                       96, 96, 96, 96, 96, 96, 96, 96, 96, 96,  // held while the key is down
                                       96,                                      // key off: leaves the point
                                       94, 92, 90}));                          // towards 16 over 30 ticks
}

TEST(VoiceUpdate, EnvelopeLoopIsTakenOneTickAfterItsEnd)
{
    WriterModule m = CellModule({Note(0)}, 1);
    m.instruments[0].volEnv = {{{2, 0}, {2, 32}, {2, 64}, {0, 0}}, 255, 1, 2};
    std::vector<int64_t> v = Play(m, 9, [](TestPlayer& t) { return t.ch(0).mixVolume / 2; });
    EXPECT_EQ(v, (std::vector<int64_t>{0, 16,   // point 0
                                       32, 48,  // point 1
                                       64,      // the loop end shows its value
                                       48,      // back in segment 1 at tick 1
                                       64, 48, 64}));
}

TEST(VoiceUpdate, PanningEnvelopeSwingsByTheDistanceToTheNearerEdge)
{
    struct Case {
        uint8_t pan;
        uint16_t value;
        uint8_t mixPan;
    };
    const Case cases[] = {{128, 0, 1}, {128, 64, 255}, {100, 64, 200}, {100, 32, 100}, {200, 16, 172}, {0, 64, 0}};
    for (const Case& c : cases) {
        WriterModule m = CellModule({Note(0)}, 1);
        m.instruments[0].samples[0].panning = c.pan;
        m.instruments[0].panEnv = {{{0, c.value}}, 255, 0, 255};
        EXPECT_EQ(Play(m, 1, [](TestPlayer& t) { return t.ch(0).mixPan; })[0], c.mixPan) << int(c.pan) << " " << c.value;
    }
}

TEST(VoiceUpdate, AutoVibratoSweepsInOverItsTicks)
{
    // Square wave, rate 1: the wave is -64 at position 0 and 64 from 1 on; depth
    // 15 gives a full deviation of 60, swept in over 4 ticks.
    WriterModule m = CellModule({Note(0)}, 8);
    m.instruments[0].vibratoType = 2;
    m.instruments[0].vibratoSweep = 4;
    m.instruments[0].vibratoDepth = 15;
    m.instruments[0].vibratoRate = 1;
    EXPECT_EQ(Play(m, 7, [](TestPlayer& t) { return t.ch(0).curPeriod; }),
              (std::vector<int64_t>{0,     // 0/4 of -60
                                    -15,   // 1/4 of 60
                                    -30,   // 2/4
                                    -45,   // 3/4
                                    -60, -60, -60}));  // full
}

TEST(VoiceUpdate, FadeoutReachesZeroOnThe256thTick)
{
    WriterModule m = CellModule({Note(0), {.row = 1, .channel = 0, .note = NOTE_KEY_OFF}}, 1);
    m.patterns.push_back(WriterPattern{});
    m.orders = {0, 1, 1, 1, 1};
    m.instruments[0].fadeoutSpeed = 128;
    m.instruments[0].volEnv = {{{1, 64}, {0, 64}}, 0, 0, 255};
    TestPlayer t(m);
    MxmStart(0);
    MxmTick();
    std::vector<int64_t> fadeout, volume;
    for (int tick = 1; tick <= 257; tick++) {
        MxmTick();
        fadeout.push_back(t.ch(0).fadeout);
        volume.push_back(t.ch(0).mixVolume);
    }
    EXPECT_EQ(fadeout[0], 0x8000 - 128);  // the key-off tick counts
    EXPECT_EQ(volume[0], 128);            // and still sounds at the old level
    EXPECT_EQ(fadeout[254], 128);
    EXPECT_EQ(fadeout[255], 0);  // tick 256
    EXPECT_EQ(fadeout[256], 0);
    EXPECT_EQ(volume[256], 0);
}

TEST(VoiceUpdate, AChannelWithoutInstrumentGetsItsUnscaledVolume)
{
    TestPlayer t(CellModule({{.row = 0, .channel = 0, .volume = 0x30}}));
    MxmStart(0);
    MxmTick();
    EXPECT_EQ(t.ch(0).mixVolume, 32);
    EXPECT_EQ(t.ch(0).step, 194);
}
