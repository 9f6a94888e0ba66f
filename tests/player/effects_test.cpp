// The effects: per effect family, the value it moves, tick by tick.
#include <gtest/gtest.h>

#include "testkit/player_fixture.h"

namespace {

using Probe = std::function<int64_t(TestPlayer&)>;

std::vector<int64_t> Play(const WriterModule& m, uint32_t ticks, const Probe& probe)
{
    TestPlayer t(m);
    MxmStart(0);
    return t.Ticks(ticks, [&] { return probe(t); });
}

std::vector<int64_t> Play(std::vector<WriterCell> cells, uint8_t speed, uint32_t ticks, const Probe& probe)
{
    return Play(CellModule(std::move(cells), speed), ticks, probe);
}

const Probe VOLUME = [](TestPlayer& t) { return t.ch(0).volume; };
const Probe PAN = [](TestPlayer& t) { return t.ch(0).pan; };
const Probe PERIOD = [](TestPlayer& t) { return t.ch(0).period; };
const Probe CUR_PERIOD = [](TestPlayer& t) { return t.ch(0).curPeriod; };
// At full master, global volume and fadeout the voice volume is twice the channel's.
const Probe MIX_VOLUME = [](TestPlayer& t) { return t.ch(0).mixVolume; };

WriterCell Note(uint32_t row, int32_t effect = -1, uint8_t param = 0, uint8_t volume = 0)
{
    return {.row = row, .channel = 0, .note = 49, .instrument = 1, .volume = volume, .effect = effect, .param = param};
}

WriterCell Fx(uint32_t row, int32_t effect, uint8_t param, uint8_t volume = 0)
{
    return {.row = row, .channel = 0, .volume = volume, .effect = effect, .param = param};
}

}  // namespace

TEST(Effects, SetVolumeSpeedAndGlobalVolume)
{
    EXPECT_EQ(Play({Note(0), Fx(1, 0x0C, 0x50), Fx(2, 0x0C, 0x20)}, 1, 3, VOLUME), (std::vector<int64_t>{64, 64, 32}));
    EXPECT_EQ(Play({Fx(0, 0x10, 0x41)}, 1, 1, [](TestPlayer& t) { return t.p().globalVolume; })[0], 64);
    struct Case {
        uint8_t param;
        uint32_t speed, bpm;
    };
    for (Case c : {Case{0x1F, 31, 125}, Case{0x20, 6, 32}, Case{0x00, 6, 125}}) {
        TestPlayer t(CellModule({Fx(0, 0x0F, c.param)}));
        MxmStart(0);
        MxmTick();
        EXPECT_EQ(t.p().speed, c.speed) << int(c.param);
        EXPECT_EQ(t.p().bpm, c.bpm) << int(c.param);
    }
}

TEST(Effects, VolumeSlides)
{
    // A21: the high nibble wins, up by 2 per tick after the row tick; A00 repeats it.
    EXPECT_EQ(Play({Note(0, 0x0C, 0x20), Fx(1, 0x0A, 0x21), Fx(2, 0x0A, 0x00)}, 3, 9, VOLUME),
              (std::vector<int64_t>{32, 32, 32,    // C20
                                    32, 34, 36,    // A21
                                    36, 38, 40}));  // A00: memory
    // At speed 6 A04 lowers the volume by 20 over the row.
    EXPECT_EQ(Play({Note(0, 0x0A, 0x04)}, 6, 7, VOLUME), (std::vector<int64_t>{64, 60, 56, 52, 48, 44, 44}));
    // Volume-column slides keep no memory; 0x60 slides by 0.
    EXPECT_EQ(Play({Note(0, -1, 0, 0x72), Fx(1, 0x0C, 0x3E, 0x60)}, 3, 6, VOLUME),
              (std::vector<int64_t>{64, 64, 64,    // up, held at 64
                                    62, 62, 62}));  // C3E with 0x60
    // Fine volume EA6 per row up to 64, EB2 per row down.
    EXPECT_EQ(Play({Note(0, 0x0C, 0x30), Fx(1, 0x2E, 6), Fx(2, 0x2E, 6), Fx(3, 0x2E, 0), Fx(4, 0x2F, 2), Fx(5, 0x2F, 0)}, 2,
                  12, VOLUME),
              (std::vector<int64_t>{48, 48, 54, 54, 60, 60, 64, 64, 62, 62, 60, 60}));
}

TEST(Effects, PanningSlidesAndSettings)
{
    // P21 moves left by 2 per tick; P03 right by 3.
    EXPECT_EQ(Play({Note(0, 0x19, 0x21), Fx(1, 0x19, 0x03)}, 3, 6, PAN), (std::vector<int64_t>{128, 126, 124, 124, 127, 130}));
    struct Case {
        uint8_t volume;
        int32_t effect;
        uint8_t param;
        int64_t pan;
    };
    const Case cases[] = {
        {0xC0, -1, 0, 0},      {0xC8, -1, 0, 136}, {0xCF, -1, 0, 255},  // volume column C
        {0, 0x08, 0x40, 64},   {0, 0x2C, 3, 51},                        // 8 and E8
        {0xC0, 0x08, 0x99, 0x99},                                       // the effect wins over the volume column
    };
    for (const Case& c : cases) EXPECT_EQ(Play({Note(0, c.effect, c.param, c.volume)}, 3, 1, PAN)[0], c.pan);
    // Volume-column panning slides D2 and E5, not on the row tick.
    EXPECT_EQ(Play({Note(0, -1, 0, 0xD2), Fx(1, -1, 0, 0xE5)}, 3, 6, PAN), (std::vector<int64_t>{128, 126, 124, 124, 129, 134}));
}

TEST(Effects, Portamentos)
{
    // 1 04 slides up by 64 per tick after the row tick; at periodMin it stays.
    WriterModule m = CellModule({Note(0, 0x01, 0x04)}, 4);
    m.periodMin = -100;
    EXPECT_EQ(Play(m, 4, PERIOD), (std::vector<int64_t>{0, -64, -100, -100}));
    // 2 02 slides down by 32.
    EXPECT_EQ(Play({Note(0, 0x02, 0x02)}, 4, 4, PERIOD), (std::vector<int64_t>{0, 32, 64, 96}));
    // E1 and E2 act once on the row tick; X1 and X2 in quarter steps.
    EXPECT_EQ(Play({Note(0, 0x25, 2), Fx(1, 0x26, 2), Fx(2, 0x21, 0x13), Fx(3, 0x21, 0x10)}, 2, 8, PERIOD),
              (std::vector<int64_t>{-32, -32, 0, 0, -12, -12, -24, -24}));
    // Tone portamento 3 40 (speed 1024) from note 49 towards note 61 (-3072).
    EXPECT_EQ(Play({Note(0), {.row = 1, .channel = 0, .note = 61, .effect = 0x03, .param = 0x40}, Fx(2, 0x03, 0)}, 3, 9,
                  PERIOD),
              (std::vector<int64_t>{0, 0, 0,              // the note
                                    0, -1024, -2048,      // sliding
                                    -2048, -3072, -3072}));  // 3 00 keeps the speed and stops on the target
    // Volume column F1 (speed 256) takes the last speed and also slides.
    EXPECT_EQ(Play({Note(0), {.row = 1, .channel = 0, .note = 50, .volume = 0xF1}}, 3, 6, PERIOD),
              (std::vector<int64_t>{0, 0, 0, 0, -256, -256}));
}

TEST(Effects, GlissandoRoundsToSemitones)
{
    // E31 then a tone portamento of speed 160: the period moves freely, the
    // played period snaps to whole semitones (ties to the higher period).
    std::vector<int64_t> cur = Play({Note(0, 0x27, 1), {.row = 1, .channel = 0, .note = 50, .effect = 0x03, .param = 10}}, 4,
                                   7, CUR_PERIOD);
    EXPECT_EQ(cur, (std::vector<int64_t>{0, 0, 0, 0,  // held note
                                         0,           // row tick
                                         -256,        // period -160 is nearer -256
                                         -256}));     // period -256 reached
}

TEST(Effects, Arpeggio)
{
    // 037 at speed 6 after a note: 0, 3, 7 semitones from the row tick on.
    EXPECT_EQ(Play({Note(0, 0x00, 0x37)}, 6, 6, CUR_PERIOD), (std::vector<int64_t>{0, -768, -1792, 0, -768, -1792}));
    // Without a new note the sequence continues where it stood.
    EXPECT_EQ(Play({Note(0, 0x00, 0x37), Fx(1, 0x00, 0x37)}, 2, 4, CUR_PERIOD), (std::vector<int64_t>{0, -768, -1792, 0}));
}

TEST(Effects, Vibrato)
{
    // 4 44: speed 4 moves the sine by 8 per tick, depth 4 gives 2 x the wave.
    EXPECT_EQ(Play({Note(0, 0x04, 0x44)}, 6, 6, CUR_PERIOD), (std::vector<int64_t>{0, 0, 24, 48, 72, 90}));
    // Volume column B4 keeps vibrating on rows without an entry; an entry without
    // it stops the vibrato; depth 16 remains for a later 4 command.
    WriterModule m = CellModule({Note(0, -1, 0, 0xA4), Fx(1, -1, 0, 0xB4), Fx(3, 0x0C, 0x40), Fx(4, 0x04, 0x00)}, 2);
    EXPECT_EQ(Play(m, 10, CUR_PERIOD), (std::vector<int64_t>{0, 0,        // A4: speed only
                                                           0, 0,         // B4: row tick at position 0
                                                           24, 24,       // no entry: goes on
                                                           0, 0,         // C40 stops it
                                                           48, 48}));    // 4 00: depth 16 remembered
}

TEST(Effects, VibratoIsCutAtPeriodMax)
{
    WriterModule m = CellModule({Note(0, 0x04, 0x4F)}, 8);
    m.periodMax = 40;
    std::vector<int64_t> cur = Play(m, 6, CUR_PERIOD);
    EXPECT_EQ(cur, (std::vector<int64_t>{0, 0, 40, 40, 40, 40}));
}

TEST(Effects, Tremolo)
{
    // 7 48 on volume 32: speed 4 moves the sine by 16 per tick, depth 8 adds w/2.
    EXPECT_EQ(Play({Note(0, 0x07, 0x48, 0x30)}, 6, 6, MIX_VOLUME),
              (std::vector<int64_t>{2 * 32, 2 * 32, 2 * 44, 2 * 54, 2 * 61, 2 * 64}));
}

TEST(Effects, Tremor)
{
    // T 12: on for 2 ticks, off for 3; row ticks repeat the tick before.
    std::vector<int64_t> v = Play({Note(0, 0x1D, 0x12)}, 10, 10, MIX_VOLUME);
    EXPECT_EQ(v, (std::vector<int64_t>{128, 128, 128, 0, 0, 0, 128, 128, 0, 0}));
}

TEST(Effects, GlobalVolumeSlideOncePerChannel)
{
    WriterModule m = CellModule({Fx(0, 0x10, 0x20), Fx(1, 0x11, 0x02), {.row = 1, .channel = 1, .effect = 0x11, .param = 0x10}},
                                3);
    EXPECT_EQ(Play(m, 6, [](TestPlayer& t) { return t.p().globalVolume; }), (std::vector<int64_t>{32, 32, 32, 32, 31, 30}));
}

TEST(Effects, Retriggers)
{
    auto restarts = [](TestPlayer& t) {
        int64_t restarted = t.ch(0).startOffset == 0;
        t.ch(0).startOffset = MXM_NONE;  // as if mixed
        return restarted * 100 + t.ch(0).volume;
    };
    // E93 at speed 6 restarts on ticks 0 and 3.
    EXPECT_EQ(Play({Note(0, 0x2D, 3)}, 6, 6, restarts), (std::vector<int64_t>{164, 64, 64, 164, 64, 64}));
    // R82 restarts on ticks 2, 5, 8 without changing the volume; R52 also subtracts 16.
    EXPECT_EQ(Play({Note(0), Fx(1, 0x1B, 0x82), Fx(2, 0x1B, 0x00), Fx(3, 0x1B, 0x00)}, 3, 12, restarts),
              (std::vector<int64_t>{164, 64, 64,      // the note
                                    64, 64, 164,      // R82 row: tick 2
                                    64, 64, 164,      // then every 3 ticks, across rows
                                    64, 64, 164}));
    EXPECT_EQ(Play({Note(0), Fx(1, 0x1B, 0x52), Fx(2, 0x1B, 0x00)}, 3, 9, restarts),
              (std::vector<int64_t>{164, 64, 64, 64, 64, 148, 48, 48, 132}));
    struct Case {
        uint8_t code;
        int64_t volume;  // from 40
    };
    const Case cases[] = {{0, 40}, {1, 39}, {3, 36}, {5, 24}, {6, 25}, {7, 20}, {8, 40}, {9, 41}, {13, 56}, {14, 60}, {15, 64}};
    for (const Case& c : cases)
        EXPECT_EQ(Play({Note(0, 0x0C, 40), Fx(1, 0x1B, static_cast<uint8_t>(c.code << 4))}, 3, 4, VOLUME)[3], c.volume)
            << int(c.code);
}

TEST(Effects, NoteCutKeyOffAndDelayOnTheirTicks)
{
    // EC2 cuts on tick 2; EC0 does nothing (row ticks never act).
    EXPECT_EQ(Play({Note(0, 0x30, 2)}, 4, 4, VOLUME), (std::vector<int64_t>{64, 64, 0, 0}));
    EXPECT_EQ(Play({Note(0, 0x30, 0)}, 4, 4, VOLUME), (std::vector<int64_t>{64, 64, 64, 64}));
    // K00 releases on the row tick through the trigger, K03 on tick 3.
    auto key = [](TestPlayer& t) { return t.ch(0).keyOn; };
    EXPECT_EQ(Play({Note(0), Fx(1, 0x14, 0)}, 4, 5, key), (std::vector<int64_t>{1, 1, 1, 1, 0}));
    EXPECT_EQ(Play({Note(0), Fx(1, 0x14, 3)}, 4, 8, key), (std::vector<int64_t>{1, 1, 1, 1, 1, 1, 1, 0}));
    // ED0: the row itself triggers the note.
    EXPECT_EQ(Play({Note(0, 0x31, 0)}, 4, 1, [](TestPlayer& t) { return t.ch(0).active; })[0], 1);
}

TEST(Effects, SetEnvelopePosition)
{
    struct Case {
        std::vector<std::pair<uint16_t, uint16_t>> points;
        uint8_t param;
        uint32_t point, tick;
    };
    const Case cases[] = {
        {{{4, 0}, {8, 10}, {20, 20}, {0, 30}}, 0x10, 2, 4},  // 16 - 4 - 8
        {{{4, 0}, {8, 10}, {0, 20}}, 0xFF, 2, 0},            // past the end: the last point
        {{{4, 0}, {8, 10}, {0, 20}}, 0x00, 0, 0},
    };
    for (const Case& c : cases) {
        WriterModule m = CellModule({Note(0), Fx(1, 0x15, c.param)}, 1);
        m.instruments[0].volEnv.points = c.points;
        TestPlayer t(m);
        MxmStart(0);
        MxmTick();
        MxmTick();
        // The voice update of the same tick has already stepped the envelope once.
        uint32_t last = static_cast<uint32_t>(c.points.size() - 1);
        uint32_t point = t.ch(0).volEnvPoint, tick = t.ch(0).volEnvTick;
        if (c.point == last) {
            EXPECT_EQ(point, c.point);
            EXPECT_EQ(tick, 0u);
        } else {
            EXPECT_EQ(point * 100 + tick, c.point * 100 + c.tick + 1) << int(c.param);
        }
        EXPECT_EQ(t.ch(0).panEnvPoint, 0u);  // the single-point panning envelope stays on its point
    }
}

TEST(Effects, SyncValue)
{
    for (int32_t effect : {0x1C, 0x20, 0x33}) {
        TestPlayer t(CellModule({Fx(0, effect, 7)}));
        MxmStart(0);
        MxmTick();
        EXPECT_EQ(MxmGetSync(), 7) << effect;
    }
}
