// The render loop: tick timing in 1/256 frame, start, stop and the Position word.
#include <gtest/gtest.h>

#include "testkit/player_fixture.h"

static WriterModule TempoModule(uint8_t bpm, uint8_t speed = 6, uint32_t orders = 1)
{
    WriterModule m = CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1}}, speed);
    m.bpm = bpm;
    m.orders.assign(orders, 0);
    return m;
}

TEST(Render, TickLengthFollowsTheTempo)
{
    struct Case {
        uint8_t bpm;
        uint32_t units;  // 1/256 frame per tick
    };
    const Case cases[] = {
        {125, 225792},  // exactly 882 frames
        {130, 217107},  // 848 frames and 19/256
        {255, 110682},  // 432 frames and 90/256
        {32, 882000},   // 3445 frames and 80/256
    };
    for (const Case& c : cases) {
        TestPlayer t(TempoModule(c.bpm));
        MxmStart(0);
        int32_t out[2];
        MxmRender(1, out);
        EXPECT_EQ(t.p().tickRemainder + 256, c.units) << int(c.bpm);
    }
}

TEST(Render, FractionsOfAFrameCarryIntoLaterTicks)
{
    // At 130 BPM 19/256 of a frame is left over per tick: of the first 27 ticks
    // two last 849 frames, the rest 848.
    TestPlayer t(TempoModule(130, 1));
    MxmStart(0);
    std::vector<uint32_t> lengths;
    uint32_t frames = 0;
    uint8_t counter = t.p().tickCounter;
    int32_t out[2];
    while (lengths.size() < 28) {
        MxmRender(1, out);
        frames++;
        // Speed 1 reads a row every tick, so tickCounter stays 0; rows count ticks.
        if (t.p().newRow && (lengths.empty() || t.p().row.load() != counter)) {
            lengths.push_back(frames);
            counter = static_cast<uint8_t>(t.p().row.load());
            frames = 0;
        }
    }
    lengths.erase(lengths.begin());  // the frame of the first tick
    uint32_t long849 = 0;
    for (uint32_t n : lengths) {
        EXPECT_TRUE(n == 848 || n == 849) << n;
        long849 += n == 849;
    }
    EXPECT_EQ(long849, 2u);
}

TEST(Render, TheFirst2048FramesAfterStart)
{
    TestPlayer t(TempoModule(125));
    MxmStart(0);
    EXPECT_EQ(t.p().tickRemainder, 0u);
    std::vector<int32_t> out(2 * 2048);
    MxmRender(2048, out.data());
    // Ticks at frames 0, 882 and 1764; the third mixed 284 of its 882 frames.
    EXPECT_EQ(t.p().tickCounter, 2);  // started at speed - 1: ticks 0, 1, 2 ran
    EXPECT_EQ(t.p().tickRemainder, 153088u);
    MxmRender(598, out.data());
    EXPECT_EQ(t.p().tickCounter, 2);  // the carried-over tick ends exactly here
    EXPECT_EQ(t.p().tickRemainder, 0u);
    MxmRender(1, out.data());
    EXPECT_EQ(t.p().tickCounter, 3);
}

TEST(Render, ATempoChangeActsOnItsOwnTick)
{
    TestPlayer t(CellModule({{.row = 0, .channel = 0, .effect = 0x0F, .param = 0x20}}));
    MxmStart(0);
    int32_t out[2];
    MxmRender(1, out);
    EXPECT_EQ(t.p().bpm, 32u);
    EXPECT_EQ(t.p().tickRemainder + 256, 882000u);
}

TEST(Render, StoppedRendersSilenceAndLeavesTheSongAlone)
{
    TestPlayer t(TempoModule(125));
    MxmStart(0);
    std::vector<int32_t> out(2 * 1000);
    MxmRender(1000, out.data());
    MxmStop();
    uint16_t position = MxmGetPosition();
    uint32_t remainder = t.p().tickRemainder;
    uint8_t counter = t.p().tickCounter;
    std::vector<int32_t> silent(2 * 5000, 7);
    MxmRender(5000, silent.data());
    EXPECT_EQ(silent, std::vector<int32_t>(2 * 5000, 0));
    EXPECT_EQ(MxmGetPosition(), position);
    EXPECT_EQ(t.p().tickRemainder, remainder);
    EXPECT_EQ(t.p().tickCounter, counter);
    MxmStop();  // stopping twice leaves the count at 0
    EXPECT_EQ(t.p().playing.load(), 0);
}

TEST(Render, StartWhilePlayingChangesNothing)
{
    TestPlayer t(TempoModule(125, 6, 3));
    MxmStart(1);
    std::vector<int32_t> out(2 * 100);
    MxmRender(100, out.data());
    MxmStart(2);
    EXPECT_EQ(t.p().playing.load(), 1);
    EXPECT_EQ(MxmGetPosition(), 0x0100);
}

TEST(Render, PositionWordThroughTheFirstRows)
{
    TestPlayer t(TempoModule(125, 3, 4));
    MxmStart(2);
    EXPECT_EQ(MxmGetPosition(), 0x0200);  // before the first tick
    std::vector<int64_t> positions = t.Ticks(7, [] { return MxmGetPosition(); });
    EXPECT_EQ(positions, (std::vector<int64_t>{0x200, 0x200, 0x200, 0x201, 0x201, 0x201, 0x202}));
}

TEST(Render, PositionWordAtTheLastRowOfOrder37)
{
    TestPlayer t(TempoModule(125, 1, 38));
    MxmStart(37);
    t.Ticks(64, [] { return 0; });
    EXPECT_EQ(MxmGetPosition(), 0x253F);
}

TEST(Render, SpeedZeroGives256TicksPerRow)
{
    TestPlayer t(TempoModule(125, 0));
    MxmStart(0);
    EXPECT_EQ(t.p().tickCounter, 255);
    t.Ticks(256, [] { return 0; });
    EXPECT_EQ(MxmGetPosition(), 0x0000);
    MxmTick();
    EXPECT_EQ(MxmGetPosition(), 0x0001);
}

TEST(Render, MasterVolumeIsHeldBelowTheWrap)
{
    TestPlayer t(TempoModule(125));
    MxmSetMasterVolume(200);
    EXPECT_EQ(t.p().masterVolume.load(), 127);
    MxmSetMasterVolume(32);
    EXPECT_EQ(t.p().masterVolume.load(), 32);
}

static uint64_t Fnv1a(const std::vector<int32_t>& values)
{
    uint64_t hash = 1469598103934665603ull;
    for (int32_t v : values) {
        for (int b = 0; b < 4; b++) {
            hash ^= static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b));
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

static std::vector<int32_t> RenderInCalls(uint32_t total, uint32_t perCall)
{
    TestPlayer t(BusyModule(2));
    MxmStart(0);
    std::vector<int32_t> out(2 * static_cast<size_t>(total));
    for (uint32_t done = 0; done < total;) {
        uint32_t n = std::min(perCall, total - done);
        MxmRender(n, out.data() + 2 * static_cast<size_t>(done));
        done += n;
    }
    return out;
}

TEST(Render, CallSizesDoNotChangeTheOutput)
{
    const uint32_t total = 3 * 16376;
    std::vector<int32_t> whole = RenderInCalls(total, 16376);
    EXPECT_EQ(RenderInCalls(total, 1100), whole);
    EXPECT_EQ(RenderInCalls(total, 1), whole);
}

TEST(Render, FullRenderHashOfTheBusyModule)
{
    // Two orders, 128 rows at speed 3: 384 ticks of 882 frames.
    std::vector<int32_t> out = RenderInCalls(384 * 882, 16376);
    int64_t energy = 0;
    for (int32_t v : out) energy += v < 0 ? -int64_t{v} : v;
    EXPECT_GT(energy, 0);
    EXPECT_EQ(Fnv1a(out), 0xa49c52d1ad48d132ull);
}
