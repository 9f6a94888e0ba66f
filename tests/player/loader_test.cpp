// The loader: magic, header copy, offset tables, in-place delta decoding, wave tables.
#include <gtest/gtest.h>

#include <cstring>

#include "testkit/player_fixture.h"

// A bare module: a header and sample data bytes right after it.
static std::vector<uint8_t> RawModule(uint16_t flags, std::vector<uint8_t> data8, std::vector<uint8_t> data16)
{
    std::vector<uint8_t> bytes(sizeof(MxmHeader), 0);
    MxmHeader h{};
    h.magic = MXM_MAGIC;
    h.orderCount = 1;
    h.channelCount = 1;
    h.initialSpeed = 6;
    h.initialBpm = 125;
    h.flags = flags;
    h.sampleDataOffset = sizeof(MxmHeader);
    h.sample8Size = static_cast<uint32_t>(data8.size());
    h.sample16Count = static_cast<uint32_t>(data16.size() / 2);
    std::memcpy(bytes.data(), &h, sizeof h);
    bytes.insert(bytes.end(), data8.begin(), data8.end());
    bytes.insert(bytes.end(), data16.begin(), data16.end());
    return bytes;
}

static uint16_t StoredFlags(const std::vector<uint8_t>& bytes)
{
    uint16_t flags;
    std::memcpy(&flags, &bytes[offsetof(MxmHeader, flags)], 2);
    return flags;
}

TEST(Loader, WrongMagicInAnyByteLeavesTheStateClearedAndTheModuleUntouched)
{
    for (int byte = 0; byte < 4; byte++) {
        SCOPED_TRACE(byte);
        std::vector<uint8_t> bytes = RawModule(MXM_DELTA_SAMPLES, {5, 251, 3}, {});
        bytes[byte] ^= 0x01;
        std::vector<uint8_t> before = bytes;
        TestPlayer t(bytes);
        EXPECT_EQ(t.loaded, 0u);
        EXPECT_EQ(t.p().playing.load(), 0);
        EXPECT_EQ(t.p().masterVolume.load(), 64);
        MxmHeader zero{};
        EXPECT_EQ(std::memcmp(&t.p().header, &zero, sizeof zero), 0);
        EXPECT_EQ(t.bytes, before);
        // A start after the failed load is ignored: the render stays silent.
        MxmStart(0);
        EXPECT_EQ(t.p().playing.load(), 0);
        int32_t out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        MxmRender(4, out);
        for (int32_t v : out) EXPECT_EQ(v, 0);
    }
}

TEST(Loader, DeltaDecodesThe8BitStreamModulo256)
{
    TestPlayer t(RawModule(MXM_DELTA_SAMPLES, {5, 251, 3}, {}));
    ASSERT_EQ(t.loaded, 1u);
    const uint8_t* data = t.bytes.data() + sizeof(MxmHeader);
    EXPECT_EQ(data[0], 5);
    EXPECT_EQ(data[1], 0);
    EXPECT_EQ(data[2], 3);
    EXPECT_EQ(StoredFlags(t.bytes), 0);  // cleared in the module
    EXPECT_EQ(t.p().header.flags, MXM_DELTA_SAMPLES);  // the copy keeps it
}

TEST(Loader, The16BitStreamStartsAtAnOddAddressWithItsOwnAccumulator)
{
    // Three 8-bit bytes put the 16-bit part at an odd offset.
    std::vector<uint8_t> data16 = {0x10, 0x00, 0xF0, 0xFF, 0x05, 0x01};  // +16, -16, +261
    TestPlayer t(RawModule(MXM_DELTA_SAMPLES, {100, 100, 100}, data16));
    const uint8_t* d8 = t.bytes.data() + sizeof(MxmHeader);
    EXPECT_EQ(d8[2], 44);  // 300 mod 256
    const uint8_t* d16 = d8 + 3;
    ASSERT_EQ(reinterpret_cast<uintptr_t>(d16) % 2, (reinterpret_cast<uintptr_t>(d8) + 1) % 2);
    auto value = [&](int i) { return static_cast<int16_t>(d16[2 * i] | d16[2 * i + 1] << 8); };
    EXPECT_EQ(value(0), 16);  // not 44 + 16: the accumulator restarts at 0
    EXPECT_EQ(value(1), 0);
    EXPECT_EQ(value(2), 261);
}

TEST(Loader, TheAccumulatorCarriesAcrossSampleBoundaries)
{
    WriterModule m;
    m.flags = MXM_LINEAR_FREQUENCIES | MXM_DELTA_SAMPLES;
    WriterInstrument a, b;
    a.samples.push_back({.values = {10, 20, 30, 30}});
    b.samples.push_back({.values = {-5, 7, -128, -128}});
    WriterSample wide{.flags = SAMPLE_16BIT, .values = {-30000, 30000, 123, 123}};
    b.samples.push_back(wide);
    m.instruments = {a, b};
    TestPlayer t(m);
    const int8_t* s0 = reinterpret_cast<const int8_t*>(t.p().samples[0]);
    const int8_t* s1 = reinterpret_cast<const int8_t*>(t.p().samples[1]);
    const uint8_t* s2 = t.p().samples[2];
    EXPECT_EQ(std::vector<int>(s0, s0 + 4), (std::vector<int>{10, 20, 30, 30}));
    EXPECT_EQ(std::vector<int>(s1, s1 + 4), (std::vector<int>{-5, 7, -128, -128}));
    EXPECT_EQ(static_cast<int16_t>(s2[0] | s2[1] << 8), -30000);
    EXPECT_EQ(static_cast<int16_t>(s2[2] | s2[3] << 8), 30000);
}

TEST(Loader, EmptyPartsOnlyClearTheBit)
{
    std::vector<uint8_t> bytes = RawModule(MXM_DELTA_SAMPLES | MXM_LINEAR_FREQUENCIES, {}, {});
    bytes.push_back(77);  // a byte after the (empty) block stays as it is
    TestPlayer t(bytes);
    EXPECT_EQ(StoredFlags(t.bytes), MXM_LINEAR_FREQUENCIES);
    EXPECT_EQ(t.bytes.back(), 77);
}

TEST(Loader, LoadingTwiceDecodesOnce)
{
    WriterModule m = CellModule({});
    m.flags |= MXM_DELTA_SAMPLES;
    TestPlayer t(m);
    std::vector<uint8_t> once = t.bytes;
    EXPECT_EQ(MxmLoad(t.bytes.data(), t.state.get()), 1u);
    EXPECT_EQ(t.bytes, once);
    EXPECT_EQ(t.p().samples[0][1], static_cast<uint8_t>(SimpleInstrument().samples[0].values[1]));
}

TEST(Loader, OffsetTablesBecomePointersUnusedEntriesToTheFirstByte)
{
    TestPlayer t(CellModule({}));
    const uint8_t* base = t.bytes.data();
    WriterLayout layout = ModuleLayout(t.bytes);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(t.p().instruments[0]), base + layout.instrumentOffset[0]);
    EXPECT_EQ(t.p().patterns[0], base + layout.patternOffset[0]);
    EXPECT_EQ(t.p().samples[0], base + layout.sampleDataOffset);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(t.p().instruments[127]), base);
    EXPECT_EQ(t.p().patterns[255], base);
    EXPECT_EQ(t.p().samples[2047], base);
}

TEST(Loader, AfterLoadThePlayerIsStoppedAtPositionZeroAndSilent)
{
    PlayerState state{};
    state.tickRemainder = 1234;
    state.masterVolume = 3;
    std::vector<uint8_t> bytes = WriteModule(CellModule({{.row = 0, .channel = 0, .note = 49, .instrument = 1}}));
    ASSERT_EQ(MxmLoad(bytes.data(), &state), 1u);
    EXPECT_EQ(state.tickRemainder, 1234u);  // the load leaves the tick timing alone
    EXPECT_EQ(state.masterVolume.load(), 64);
    EXPECT_EQ(MxmGetPosition(), 0);
    std::vector<int32_t> out(200, 5);
    MxmRender(100, out.data());
    EXPECT_EQ(out, std::vector<int32_t>(200, 0));
    EXPECT_EQ(MxmGetPosition(), 0);
    EXPECT_EQ(state.tickRemainder, 1234u);
}

TEST(WaveTables, HoldTheirListedValues)
{
    TestPlayer t(CellModule({}));
    const auto& w = t.p().waveTables;
    struct Case {
        int table, index, value;
    };
    const Case cases[] = {
        {0, 0, 0},    {0, 32, 45},   {0, 64, 64},   {0, 128, 0},  {0, 160, -45}, {0, 192, -64},  // sine
        {1, 0, 0},    {1, 1, 1},     {1, 2, 1},     {1, 127, 64}, {1, 128, 64},  {1, 129, -63},  // rising ramp
        {1, 253, -1}, {1, 254, -1}, {1, 255, 0},                                                           //
        {2, 0, -64},  {2, 1, 64},    {2, 128, 64},  {2, 129, -64}, {2, 255, -64},               // square
        {3, 1, -1},   {3, 128, -64}, {3, 129, 63},  {3, 255, 0},                                // falling ramp
    };
    for (const Case& c : cases) EXPECT_EQ(w[c.table][c.index], c.value) << c.table << "/" << c.index;
    for (int i = 0; i < 256; i++) EXPECT_EQ(w[3][i], -w[1][i]) << i;
}
