// The sequencer: ticks and rows, the order list with its jumps, breaks, loops
// and delays, and the note trigger.
#include <gtest/gtest.h>

#include "testkit/player_fixture.h"

namespace {

// Starts the module at order 0 and runs the first tick.
TestPlayer Started(const WriterModule& m, uint32_t order = 0)
{
    TestPlayer t(m);
    MxmStart(order);
    return t;
}

int64_t Position()
{
    return MxmGetPosition();
}

}  // namespace

TEST(Sequencer, RowsComeEverySpeedTicks)
{
    TestPlayer t = Started(CellModule({}, 3));
    std::vector<int64_t> probe = t.Ticks(7, [&] { return t.p().tickCounter * 10 + t.p().newRow; });
    //                                  tickCounter x 10 + newRow
    EXPECT_EQ(probe, (std::vector<int64_t>{1,  // row 0
                                           10, 20,
                                           1,  // row 1
                                           10, 20,
                                           1}));  // row 2
}

TEST(Sequencer, PatternDelayHoldsTheRowWithoutRerunningItsHandlers)
{
    // EE2 at speed 3 holds row 0 for 9 ticks; EA1 on the same row raises the
    // volume once, not on ticks 3 and 6 where tickCounter is 0 again.
    TestPlayer t = Started(CellModule(
        {{.row = 0, .channel = 0, .note = 49, .instrument = 1, .volume = 0x30, .effect = 0x2E, .param = 1},
         {.row = 0, .channel = 1, .effect = 0x32, .param = 2}},
        3));
    std::vector<int64_t> probe = t.Ticks(10, [&] {
        return t.p().row.load() * 1000 + t.p().tickCounter * 100 + t.p().newRow * 10 + (t.ch(0).volume - 32);
    });
    //     row x 1000 + tickCounter x 100 + newRow x 10 + (volume - 32)
    EXPECT_EQ(probe, (std::vector<int64_t>{11, 101, 201,   // the row
                                           1, 101, 201,    // first repeat: newRow stays 0
                                           1, 101, 201,    // second repeat
                                           1011}));        // row 1
}

TEST(Sequencer, PatternBreakStartsTheNextOrderAtItsRow)
{
    struct Case {
        uint8_t param;
        int64_t position;
    };
    const Case cases[] = {{0x32, 0x0120}, {0x00, 0x0100}, {0x1F, 0x0119}, {0x63, 0x0100}};  // 0x63: row 63 of 64
    for (const Case& c : cases) {
        WriterModule m = CellModule({{.row = 0, .channel = 0, .effect = 0x0D, .param = c.param}}, 1);
        m.orders = {0, 0};
        TestPlayer t = Started(m);
        std::vector<int64_t> probe = t.Ticks(2, Position);
        EXPECT_EQ(probe[1], c.param == 0x63 ? 0x013F : c.position) << std::hex << int(c.param);
    }
}

TEST(Sequencer, ABreakBeyondThePatternStartsItAtRowZero)
{
    WriterModule m = CellModule({{.row = 0, .channel = 0, .effect = 0x0D, .param = 0x70}}, 1);
    m.orders = {0, 0};
    TestPlayer t = Started(m);
    EXPECT_EQ(t.Ticks(2, Position)[1], 0x0100);
}

TEST(Sequencer, JumpAndBreakInOneRowCombineByChannelOrder)
{
    struct Case {
        const char* what;
        std::vector<WriterCell> cells;
        int64_t position;
    };
    const Case cases[] = {
        {"B then D", {{.row = 0, .channel = 0, .effect = 0x0B, .param = 2}, {.row = 0, .channel = 1, .effect = 0x0D, .param = 0x10}},
         0x020A},  // B's order at D's row
        {"D then B", {{.row = 0, .channel = 0, .effect = 0x0D, .param = 0x10}, {.row = 0, .channel = 1, .effect = 0x0B, .param = 2}},
         0x0200},  // B's order at row 0
        {"jump past the end", {{.row = 0, .channel = 0, .effect = 0x0B, .param = 9}}, 0x0100},  // restart order 1
    };
    for (const Case& c : cases) {
        WriterModule m = CellModule(c.cells, 1);
        m.orders = {0, 0, 0};
        m.restartOrder = 1;
        TestPlayer t = Started(m);
        EXPECT_EQ(t.Ticks(2, Position)[1], c.position) << c.what;
    }
}

TEST(Sequencer, TheLastOrderWrapsToTheRestartOrderAndClearsLoopFields)
{
    WriterModule m = CellModule({{.row = 1, .channel = 0, .effect = 0x2A, .param = 0}}, 1, 2);
    m.orders = {0, 0, 0};
    m.restartOrder = 1;
    TestPlayer t = Started(m, 2);
    std::vector<int64_t> probe = t.Ticks(3, [&] { return Position() * 10 + t.ch(0).loopRow; });
    //                                       position x 10 + loopRow
    EXPECT_EQ(probe, (std::vector<int64_t>{0x0200 * 10,
                                           0x0201 * 10 + 1,   // E60 marks row 1
                                           0x0100 * 10}));    // wrapped to order 1, loop row cleared
}

TEST(Sequencer, PatternLoopsRepeatTheirRows)
{
    // E60 on row 4 and E62 on row 7 play rows 4..7 three times; E62 on row 9
    // then loops from row 8, the row after the first loop's end.
    TestPlayer t = Started(CellModule({{.row = 4, .channel = 0, .effect = 0x2A, .param = 0},
                                       {.row = 7, .channel = 0, .effect = 0x2A, .param = 2},
                                       {.row = 9, .channel = 0, .effect = 0x2A, .param = 2}},
                                      1));
    std::vector<int64_t> rows = t.Ticks(21, [&] { return t.p().row.load(); });
    EXPECT_EQ(rows, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7,  //
                                          4, 5, 6, 7,              // second time
                                          4, 5, 6, 7,              // third time
                                          8, 9, 8, 9, 8}));
}

TEST(Sequencer, AVolumeColumnSlideGoesOnWhereTheChannelHasNoEntry)
{
    TestPlayer t = Started(CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1, .volume = 0x65},
                                       {.row = 2, .channel = 0, .note = 49}},
                                      3));
    std::vector<int64_t> volume = t.Ticks(9, [&] { return t.ch(0).volume; });
    EXPECT_EQ(volume, (std::vector<int64_t>{64, 59, 54,   // row 0: slide down by 5 after the row tick
                                            54, 49, 44,   // row 1: no entry, still sliding
                                            44, 44, 44}));  // row 2: an entry without a volume byte stops it
}

TEST(Sequencer, TonePortamentoCellsOnlyMoveTheTarget)
{
    struct Case {
        const char* what;
        uint8_t volume;
        int32_t effect;
    };
    const Case cases[] = {{"effect 3", 0, 0x03}, {"effect 5", 0, 0x05}, {"volume column F", 0xF0, -1}};
    for (const Case& c : cases) {
        TestPlayer t = Started(CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1},
                                           {.row = 1, .channel = 0, .effect = 0x0C, .param = 0x10},
                                           {.row = 2, .channel = 0, .note = 61, .instrument = 1, .volume = c.volume,
                                            .effect = c.effect}},
                                          1));
        t.Ticks(2, [] { return 0; });
        t.ch(0).startOffset = MXM_NONE;  // as if mixed
        EXPECT_EQ(t.ch(0).volume, 16);
        MxmTick();
        EXPECT_EQ(t.ch(0).startOffset, MXM_NONE) << c.what;  // the sample goes on
        EXPECT_EQ(t.ch(0).period, 0) << c.what;
        EXPECT_EQ(t.ch(0).targetPeriod, -3072) << c.what;
        EXPECT_EQ(t.ch(0).volume, 64) << c.what;  // the instrument still resets the volume
    }
}

TEST(Sequencer, AnInstrumentWithoutANoteResetsOnlyWhileTheKeyIsHeld)
{
    WriterModule m = CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1},
                                 {.row = 1, .channel = 0, .effect = 0x0C, .param = 0x10},
                                 {.row = 2, .channel = 0, .instrument = 1},
                                 {.row = 3, .channel = 0, .effect = 0x0C, .param = 0x10},
                                 {.row = 4, .channel = 0, .note = NOTE_KEY_OFF, .instrument = 1},
                                 {.row = 5, .channel = 0, .instrument = 1}},
                                1);
    m.instruments[0].samples[0].volume = 50;
    m.instruments[0].samples[0].panning = 30;
    m.instruments[0].volEnv = {{{4, 64}, {0, 32}}, 255, 0, 255};
    TestPlayer t = Started(m);
    std::vector<int64_t> probe = t.Ticks(6, [&] { return t.ch(0).volume * 1000 + t.ch(0).pan; });
    //                                       volume x 1000 + pan
    EXPECT_EQ(probe, (std::vector<int64_t>{50030,    // note with instrument
                                           16030,    // C10
                                           50030,    // instrument alone, key held: defaults again
                                           16030,    // C10
                                           16030,    // key off with an instrument: no reset
                                           16030}));  // instrument alone, key released: nothing
    EXPECT_EQ(t.ch(0).keyOn, 0);
}

TEST(Sequencer, KeyOffCutsAnInstrumentWithoutVolumeEnvelope)
{
    struct Case {
        const char* what;
        uint8_t instrument;  // in the key-off cell
        bool envelope;
        uint16_t fadeout;
    };
    const Case cases[] = {
        {"no envelope, no instrument", 0, false, 0},          // cut at once
        {"no envelope, instrument", 1, false, FADEOUT_FULL},  // released, not cut
        {"envelope", 0, true, FADEOUT_FULL},                  // released; fadeout speed 0 keeps it
    };
    for (const Case& c : cases) {
        WriterModule m = CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1},
                                     {.row = 1, .channel = 0, .note = NOTE_KEY_OFF, .instrument = c.instrument}},
                                    1);
        if (c.envelope) m.instruments[0].volEnv = {{{4, 64}, {0, 32}}, 0, 0, 255};
        TestPlayer t = Started(m);
        t.Ticks(2, [] { return 0; });
        EXPECT_EQ(t.ch(0).keyOn, 0) << c.what;
        EXPECT_EQ(t.ch(0).fadeout, c.fadeout) << c.what;
    }
}

TEST(Sequencer, SampleOffsetMemory)
{
    TestPlayer t = Started(CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1, .effect = 0x09, .param = 2},
                                       {.row = 1, .channel = 0, .note = 49, .effect = 0x09, .param = 0},
                                       {.row = 2, .channel = 0, .note = 49}},
                                      1));
    EXPECT_EQ(t.Ticks(3, [&] { return t.ch(0).startOffset; }), (std::vector<int64_t>{512, 512, 0}));
}

TEST(Sequencer, AnInstrumentByteAboveTheCountKeepsTheChannelsInstrument)
{
    WriterModule m = CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1},
                                 {.row = 1, .channel = 0, .effect = 0x0C, .param = 0x10},
                                 {.row = 2, .channel = 0, .note = 61, .instrument = 255}},
                                1);
    TestPlayer t = Started(m);
    t.Ticks(3, [] { return 0; });
    EXPECT_EQ(t.ch(0).instrumentNumber, 1);
    EXPECT_EQ(t.ch(0).volume, 64);  // reset as if instrument 1 had been given
    EXPECT_EQ(t.ch(0).period, -3072);
    EXPECT_EQ(t.ch(0).fadeout, FADEOUT_FULL);
}

TEST(Sequencer, NoteDelayTriggersOnItsTick)
{
    TestPlayer t = Started(CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1},
                                       {.row = 1, .channel = 0, .effect = 0x0C, .param = 0x10},
                                       {.row = 2, .channel = 0, .note = 61, .instrument = 1, .effect = 0x31, .param = 2}},
                                      3));
    t.Ticks(6, [] { return 0; });
    std::vector<int64_t> probe = t.Ticks(3, [&] { return t.ch(0).period * 1000 + t.ch(0).volume; });
    //                                   period x 1000 + volume
    EXPECT_EQ(probe, (std::vector<int64_t>{16,               // row tick: only recorded
                                           16,               //
                                           -3072 * 1000 + 16}));  // tick 2: the note, volume kept
    EXPECT_EQ(t.ch(0).lastNote, 61);
    EXPECT_EQ(t.ch(0).keyOn, 1);
}

TEST(Sequencer, NoteDelayAtOrAboveTheSpeedNeverPlays)
{
    TestPlayer t = Started(CellModule({{.row = 0, .channel = 0, .note = 61, .instrument = 1, .effect = 0x31, .param = 3}}, 3));
    t.Ticks(6, [] { return 0; });
    EXPECT_EQ(t.ch(0).active, 0);
    EXPECT_EQ(t.ch(0).lastNote, 61);
}
