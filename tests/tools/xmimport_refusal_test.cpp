// The XM importer on malformed files: every lie of a size or count is
// refused with one line naming the structure, never a crash; a file that ends
// early plays what it holds, the rest empty; and what a module cannot say is
// reported once per kind with its count.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "player/player.h"
#include "testkit/xm_writer.h"
#include "tests/tools/hostile_case.h"
#include "tools/xmimport/xm_import.h"
#include "tools/xmimport/xm_song.h"

namespace {

// Two patterns and two instruments, the second without samples; the first has
// two samples, one looped.
std::vector<uint8_t> BaseSong(uint16_t version = 0x0104)
{
    XmWriterSample looped;
    looped.values = {0, 10, 20, 30, 40, 50, 60, 70};
    looped.loop = XM_WRITER_FORWARD;
    looped.loopStart = 2;
    looped.loopLength = 4;
    XmWriterSample wide;
    wide.values = {100, -100, 200, -200};
    wide.is16 = true;
    XmWriterInstrument instrument;
    instrument.samples = {looped, wide};
    XmWriterSong song;
    song.patterns = {XmWriterPattern{}, XmWriterPattern{}};
    song.patterns[0].rows = 4;
    song.patterns[0].cells = {{.row = 0, .channel = 0, .note = 49, .instrument = 1},
                              {.row = 1, .channel = 1, .note = 50, .instrument = 1, .volume = 0x40, .effect = 0x0C, .param = 0x20}};
    song.patterns[1].rows = 2;
    song.patterns[1].cells = {{.row = 1, .channel = 0, .note = 97}};
    song.orders = {0, 1};
    song.instruments = {instrument, XmWriterInstrument{}};
    song.version = version;
    return XmWriteSong(song);
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    std::memcpy(&b[at], &v, 4);
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Where the base song's structures begin, found the way a reader walks them.
struct Layout {
    size_t pattern[2];
    size_t instrument[2];
    size_t sampleHeader;  // the first instrument's first
    size_t sampleData;
};

Layout Walk(const std::vector<uint8_t>& b)
{
    Layout l{};
    size_t at = 60 + Get32(b, 60);
    for (size_t& p : l.pattern) {
        p = at;
        at += Get32(b, at) + Get16(b, at + 7);
    }
    l.instrument[0] = at;
    l.sampleHeader = at + Get32(b, at);
    const uint32_t headerSize = Get32(b, at + 29);
    l.sampleData = l.sampleHeader + 2 * headerSize;
    l.instrument[1] = l.sampleData + Get32(b, l.sampleHeader) + Get32(b, l.sampleHeader + headerSize);
    return l;
}

// Pattern 1 grown to `rows` rows of empty cells (one byte each, two channels):
// still a well-formed pattern, only longer.
void GrowPattern1(std::vector<uint8_t>& b, const Layout& l, uint16_t rows)
{
    const size_t at = l.pattern[1];
    const uint16_t packed = Get16(b, at + 7);
    const size_t added = 2u * (rows - Get16(b, at + 5));
    b.insert(b.begin() + static_cast<ptrdiff_t>(at + Get32(b, at) + packed), added, 0x80);
    Put16(b, at + 5, rows);
    Put16(b, at + 7, static_cast<uint16_t>(packed + added));
}

struct Refusal {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const Layout&)> damage;
    const char* message;  // '*' matches any text
};

// clang-format off
const Refusal REFUSALS[] = {
    // The song header.
    { "BadMagic",          [](auto& b, auto&) { b[9] = 'X'; }, "not an XM file: it does not begin with \"Extended Module: \"" },
    { "Version0101",       [](auto& b, auto&) { Put16(b, 58, 0x0101); }, "version 0x0101, only XM versions 0x0102 to 0x0104 are read" },
    { "Version0105",       [](auto& b, auto&) { Put16(b, 58, 0x0105); }, "version 0x0105, only XM versions 0x0102 to 0x0104 are read" },
    // A 0x0104 file called 0x0103 is read in that version's order: pattern 0's
    // header, 9 bytes long, where instrument 1 should be.
    { "Version0103",       [](auto& b, auto&) { Put16(b, 58, 0x0103); }, "instrument 1: header size 9, shorter than the 29 bytes that count its samples" },
    { "HeaderSizeTooSmall",[](auto& b, auto&) { Put32(b, 60, 19); }, "header size 19, shorter than the song's 20 bytes of fields" },
    { "HeaderSizePastEnd", [](auto& b, auto&) { Put32(b, 60, 0xFFFFFFF0); }, "header size 4294967280 runs past the end of the file" },
    { "SongLengthZero",    [](auto& b, auto&) { Put16(b, 64, 0); }, "song length 0: the order list is empty" },
    { "SongLength300",     [](auto& b, auto&) { Put16(b, 64, 300); }, "song length 300, more than the 256 orders XM has" },
    { "SongLengthPastHeader", [](auto& b, auto&) { Put32(b, 60, 21); }, "song length 2, but the header of 21 bytes has room for 1" },
    { "ChannelsZero",      [](auto& b, auto&) { Put16(b, 68, 0); }, "channel count 0" },
    // A huge count reads instrument 1's header as pattern 2's, with thousands of rows.
    { "PatternCountHuge",  [](auto& b, auto&) { Put16(b, 70, 65535); }, "pattern *" },
    // Pattern headers and their packed data.
    { "PatternHeaderTooShort", [](auto& b, auto& l) { Put32(b, l.pattern[1], 5); }, "pattern 1: header length 5, shorter than its 9 bytes of fields" },
    { "PatternRowsBeyondData", [](auto& b, auto& l) { Put16(b, l.pattern[0] + 5, 200); }, "pattern 0: packed data of * bytes ends in row * at channel *" },
    { "PatternZeroRowsWithData", [](auto& b, auto& l) { Put16(b, l.pattern[0] + 5, 0); }, "pattern 0: 0 rows, but * bytes of packed data" },
    // One row more than XM has: the module's 8-bit row numbers would wrap past row 255.
    { "PatternRows257",        [](auto& b, auto& l) { GrowPattern1(b, l, 257); }, "pattern 1: 257 rows, more than the 256 rows XM has" },
    // A cell cut short: the packed size ends after a flag byte that promises more.
    { "PatternCellCutShort",   [](auto& b, auto& l) {
          const uint16_t packed = Get16(b, l.pattern[1] + 7);
          b[l.pattern[1] + Get32(b, l.pattern[1]) + packed - 1] = 0x9F; },
      "pattern 1: packed data of * bytes ends inside the cell of row 1, channel 1" },
    // Instrument headers.
    { "InstrumentSizeTooSmall",[](auto& b, auto& l) { Put32(b, l.instrument[0], 10); }, "instrument 1: header size 10, shorter than the 29 bytes that count its samples" },
    { "InstrumentSizeNoMap",   [](auto& b, auto& l) { Put32(b, l.instrument[0], 100); }, "instrument 1: header size 100, too short for the sample map and envelopes of its 2 samples (241 bytes)" },
    { "SampleHeaderTooSmall",  [](auto& b, auto& l) { Put32(b, l.instrument[0] + 29, 10); }, "instrument 1: sample header size 10, shorter than its 18 bytes of fields" },
    // Cut before the song header and its order table are whole: nothing to play.
    { "CutInSongHeader",       [](auto& b, auto&) { b.resize(50); }, "header: the file ends inside the song header" },
    { "CutInOrderTable",       [](auto& b, auto&) { b.resize(200); }, "header size 276 runs past the end of the file" },
};
// clang-format on

class XmImportRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(XmImportRefusal, IsOneLineNamingTheStructure)
{
    std::vector<uint8_t> bytes = BaseSong();
    GetParam().damage(bytes, Walk(bytes));
    std::vector<uint8_t> module = {1, 2, 3};
    std::vector<std::string> losses;
    std::string error;
    EXPECT_FALSE(XmImport(bytes.data(), bytes.size(), module, losses, error));
    EXPECT_TRUE(MatchesPattern(GetParam().message, error)) << "expected: " << GetParam().message << "\n     got: " << error;
    EXPECT_TRUE(module.empty());
}

INSTANTIATE_TEST_SUITE_P(Each, XmImportRefusal, testing::ValuesIn(REFUSALS),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

const char PATTERNS_CUT[] = ": cut short by the end of the file, the missing rows empty";
const char INSTRUMENTS_CUT[] = ": cut short by the end of the file, left empty";
const char SAMPLES_CUT[] = ": cut short by the end of the file, the values there kept";

std::string Lost(const char* count, const char* kind)
{
    return std::string(count) + kind;
}

// A file that ends early, or a size that runs past its end, which reads the
// same: what is there plays, the rest is empty, and each kind of part cut is
// said once with its count.
struct EndsEarly {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const Layout&)> damage;
    std::vector<std::string> lines;
};

// clang-format off
const EndsEarly ENDS_EARLY[] = {
    // Patterns: the file ends in a header, or in the data; a packed size past
    // the end loses nothing of pattern 1's two rows, only the instruments.
    { "CutInPatternHeader",    [](auto& b, auto& l) { b.resize(l.pattern[0] + 4); },
      { Lost("2 patterns", PATTERNS_CUT), Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "CutInPatternData",      [](auto& b, auto& l) { b.resize(l.pattern[1] + 10); },
      { Lost("1 pattern", PATTERNS_CUT), Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "PatternHeaderPastEnd",  [](auto& b, auto& l) { Put32(b, l.pattern[1], 0xFFFFFF00); },
      { Lost("1 pattern", PATTERNS_CUT), Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "PatternDataPastEnd",    [](auto& b, auto& l) { Put16(b, l.pattern[1] + 7, 0xFFFF); },
      { Lost("2 instruments", INSTRUMENTS_CUT) } },
    // Instruments: missing, cut in a header or in the sample headers.
    { "InstrumentCountHuge",   [](auto& b, auto&) { Put16(b, 72, 128); }, { Lost("126 instruments", INSTRUMENTS_CUT) } },
    { "CutBeforeInstrument",   [](auto& b, auto& l) { b.resize(l.instrument[0] + 2); }, { Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "CutInInstrument",       [](auto& b, auto& l) { b.resize(l.instrument[0] + 100); }, { Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "InstrumentSizePastEnd", [](auto& b, auto& l) { Put32(b, l.instrument[0], 0xFFFFFFFF); }, { Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "CutInSampleHeaders",    [](auto& b, auto& l) { b.resize(l.sampleHeader + 50); }, { Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "SampleCountHuge",       [](auto& b, auto& l) { Put16(b, l.instrument[0] + 27, 60000); }, { Lost("2 instruments", INSTRUMENTS_CUT) } },
    { "CutBeforeSecondInstrument", [](auto& b, auto& l) { b.resize(l.instrument[1]); }, { Lost("1 instrument", INSTRUMENTS_CUT) } },
    { "EmptyInstrumentSizePastEnd", [](auto& b, auto& l) { Put32(b, l.instrument[1], 1000); }, { Lost("1 instrument", INSTRUMENTS_CUT) } },
    // Sample data: the 16-bit sample keeps none of its values from one byte,
    // and a length past the end takes every byte there and leaves the next
    // sample none.
    { "CutInSampleData",       [](auto& b, auto& l) { b.resize(l.sampleData + 9); },
      { Lost("1 instrument", INSTRUMENTS_CUT), Lost("1 sample", SAMPLES_CUT) } },
    { "SampleLengthPastEnd",   [](auto& b, auto& l) { Put32(b, l.sampleHeader, 0x7FFFFFFF); },
      { Lost("1 instrument", INSTRUMENTS_CUT), Lost("2 samples", SAMPLES_CUT) } },
    // The ADPCM mark makes the 8 values of sample 0 take 20 bytes: the rest is
    // read 12 bytes late, and instrument 2's header size is then text.
    { "SampleAdpcm",           [](auto& b, auto& l) { b[l.sampleHeader + 17] = 0xAD; }, { Lost("1 instrument", INSTRUMENTS_CUT) } },
    // 16-bit data is never packed: read delta-coded, the song converts whole.
    { "SampleAdpcmOn16Bit",    [](auto& b, auto& l) { b[l.sampleHeader + 40 + 17] = 0xAD; }, {} },
};
// clang-format on

class XmImportEndsEarly : public testing::TestWithParam<EndsEarly> {};

TEST_P(XmImportEndsEarly, PlaysWhatIsThereAndSaysWhatIsNot)
{
    std::vector<uint8_t> bytes = BaseSong();
    GetParam().damage(bytes, Walk(bytes));
    std::vector<uint8_t> module;
    std::vector<std::string> losses;
    std::string error;
    ASSERT_TRUE(XmImport(bytes.data(), bytes.size(), module, losses, error)) << error;
    EXPECT_TRUE(MxmValidate(module.data(), module.size()).valid);
    EXPECT_EQ(losses, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Each, XmImportEndsEarly, testing::ValuesIn(ENDS_EARLY),
                         [](const testing::TestParamInfo<EndsEarly>& info) { return info.param.name; });

// In every version's order, the undamaged song converts without loss; every
// prefix that cuts the song header or its order table is refused with one
// line, and every longer one converts to a valid module with a line for
// what it lacks.
class XmImportTruncation : public testing::TestWithParam<uint16_t> {};

TEST_P(XmImportTruncation, EveryPrefixPastTheOrderTablePlays)
{
    constexpr size_t ORDER_TABLE_END = 60 + 276;
    const std::vector<uint8_t> bytes = BaseSong(GetParam());
    std::vector<uint8_t> module;
    std::vector<std::string> losses;
    std::string error;
    ASSERT_TRUE(XmImport(bytes.data(), bytes.size(), module, losses, error)) << error;
    EXPECT_TRUE(MxmValidate(module.data(), module.size()).valid);
    EXPECT_TRUE(losses.empty());
    for (size_t size = 0; size < bytes.size(); size++) {
        error.clear();
        const bool converted = XmImport(bytes.data(), size, module, losses, error);
        ASSERT_EQ(converted, size >= ORDER_TABLE_END) << size << " bytes: " << error;
        if (!converted) {
            EXPECT_FALSE(error.empty()) << size;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            continue;
        }
        EXPECT_TRUE(MxmValidate(module.data(), module.size()).valid) << size;
        EXPECT_FALSE(losses.empty()) << size;
        for (const std::string& line : losses) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, XmImportTruncation, testing::Values(0x0102, 0x0103, 0x0104),
                         [](const testing::TestParamInfo<uint16_t>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "Version%04X", info.param);
                             return std::string(name);
                         });

// What the module cannot say: each kind once, with its count.
struct Loss {
    const char* name;
    std::function<void(XmWriterSong&)> change;
    std::vector<std::string> lines;
};

XmWriterSong LossSong()
{
    XmWriterSample sample;
    sample.values = {0, 50, 100, 50};
    XmWriterSong song;
    song.instruments.resize(1);
    song.instruments[0].samples = {sample};
    song.patterns = {XmWriterPattern{}, XmWriterPattern{}};
    song.orders = {0, 1};
    return song;
}

void AddCell(XmWriterSong& song, uint32_t pattern, XmWriterCell cell)
{
    song.patterns[pattern].cells.push_back(cell);
}

// clang-format off
const Loss LOSSES[] = {
    { "EffectsWithoutEquivalent", [](XmWriterSong& s) {
          AddCell(s, 0, {.row = 0, .channel = 0, .note = 49, .instrument = 1, .effect = 0x0E, .param = 0x53});
          AddCell(s, 0, {.row = 1, .channel = 0, .effect = 0x0E, .param = 0x51});
          AddCell(s, 1, {.row = 0, .channel = 1, .effect = 0x0E, .param = 0x05});
          AddCell(s, 1, {.row = 1, .channel = 0, .effect = 0x0E, .param = 0x5F});
          AddCell(s, 1, {.row = 2, .channel = 1, .effect = 0x22, .param = 0x11}); },
      { "2 patterns: effect E5 (set fine-tune) has no MXM equivalent, dropped (3 cells)",
        "1 pattern: effect E0 (Amiga filter) has no MXM equivalent, dropped (1 cell)",
        "1 pattern: effect Y (panbrello) has no MXM equivalent, dropped (1 cell)" } },
    { "VolumeColumnAndNotes", [](XmWriterSong& s) {
          AddCell(s, 0, {.row = 0, .channel = 0, .note = 98, .instrument = 1, .volume = 0x55}); },
      { "1 pattern: notes above 97 are not XM notes, dropped (1 cell)",
        "1 pattern: volume column 0x51..0x5F is not an XM volume command, dropped (1 cell)" } },
    { "VibratoSpeedAbove7", [](XmWriterSong& s) {
          AddCell(s, 0, {.row = 0, .channel = 0, .note = 49, .instrument = 1, .volume = 0xA9, .effect = 0x04, .param = 0x84});
          AddCell(s, 0, {.row = 1, .channel = 0, .volume = 0xA7, .effect = 0x04, .param = 0x74}); },
      { "1 pattern: vibrato speeds above 7 held at 15, the player's vibrato running at half XM's rate (2 cells)" } },
    { "ChannelsAbove32", [](XmWriterSong& s) {
          s.channels = 34;
          AddCell(s, 0, {.row = 0, .channel = 33, .note = 49, .instrument = 1});
          AddCell(s, 1, {.row = 3, .channel = 32, .note = 49, .instrument = 1}); },
      { "the song has 34 channels; channels above 32 are dropped",
        "2 patterns: cells in channels above 32 dropped (2 cells)" } },
    { "HeaderOutOfRange", [](XmWriterSong& s) { s.speed = 0; s.bpm = 300; s.restart = 5; },
      { "initial speed 0 is not playable; 6 used", "initial tempo 300 BPM is not playable; 255 used",
        "restart position 5 lies beyond the 2 orders; the song restarts at order 0" } },
    { "EnvelopeOutOfOrder", [](XmWriterSong& s) {
          s.instruments[0].volEnv = {.points = {{0, 64}, {10, 70}, {5, 0}}, .on = true, .loopOn = true,
                                     .loopStart = 1, .loopEnd = 5}; },
      { "1 instrument: volume envelope points out of tick order, spaced 1 tick apart",
        "1 instrument: volume envelope values above 64 held at 64",
        "1 instrument: volume envelope loop beyond the last point, dropped" } },
    { "PitchBelowRange", [](XmWriterSong& s) {
          s.instruments[0].samples[0].relativeNote = -128;
          s.instruments[0].samples[0].finetune = -100; },
      { "1 instrument: sample pitches more than 128 semitones down held at 128" } },
    { "EnvelopeLoopOnTwelfthPoint", [](XmWriterSong& s) {
          XmWriterEnvelope& e = s.instruments[0].panEnv;
          for (uint16_t i = 0; i < 12; i++) e.points.emplace_back(i * 3, i % 2 ? 0 : 64);
          e.on = e.loopOn = true;
          e.loopStart = 4;
          e.loopEnd = 11; },
      { "1 instrument: panning envelope loops ending on the 12th point play once" } },
};
// clang-format on

class XmImportLoss : public testing::TestWithParam<Loss> {};

TEST_P(XmImportLoss, IsReportedOncePerKindWithItsCount)
{
    XmWriterSong song = LossSong();
    GetParam().change(song);
    const std::vector<uint8_t> bytes = XmWriteSong(song);
    std::vector<uint8_t> module;
    std::vector<std::string> losses;
    std::string error;
    ASSERT_TRUE(XmImport(bytes.data(), bytes.size(), module, losses, error)) << error;
    EXPECT_TRUE(MxmValidate(module.data(), module.size()).valid);
    EXPECT_EQ(losses, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Each, XmImportLoss, testing::ValuesIn(LOSSES),
                         [](const testing::TestParamInfo<Loss>& info) { return info.param.name; });

// Samples longer than the module holds: the reader decodes only the values
// the module keeps, the file's length still leads to the next sample's data,
// and the cut is said once.
struct LongSample {
    const char* name;
    bool is16;
    uint32_t length;  // values in the file
};

// clang-format off
const LongSample LONG_SAMPLES[] = {
    { "OnePastTheLimit8",  false, 2097152 },
    { "FarPastTheLimit16", true,  3000000 },
};
// clang-format on

// Each value differs from the one before it, so a value decoded out of step shows.
int32_t LongValue(bool is16, uint32_t i)
{
    return is16 ? static_cast<int32_t>(i * 7 % 65536) - 32768 : static_cast<int32_t>(i * 7 % 251) - 125;
}

class XmImportLongSample : public testing::TestWithParam<LongSample> {};

TEST_P(XmImportLongSample, IsDecodedOnlyAsFarAsTheModuleHolds)
{
    const LongSample& c = GetParam();
    constexpr uint32_t KEPT = (1u << 21) - 1;  // the mixer's 2^21 positions, less the guard
    XmWriterSong song = LossSong();
    XmWriterSample& sample = song.instruments[0].samples[0];
    sample.is16 = c.is16;
    sample.values.resize(c.length);
    for (uint32_t i = 0; i < c.length; i++) sample.values[i] = LongValue(c.is16, i);
    const std::vector<int32_t> next = {5, -6, 7};
    song.instruments[0].samples.push_back({.values = next});
    const std::vector<uint8_t> bytes = XmWriteSong(song);

    XmSong read;
    std::string error;
    ASSERT_TRUE(XmReadSong(bytes.data(), bytes.size(), read, error)) << error;
    const std::vector<int32_t>& cut = read.instruments[0].samples[0].values;
    ASSERT_EQ(cut.size(), KEPT);
    EXPECT_EQ(cut.back(), LongValue(c.is16, KEPT - 1));
    EXPECT_EQ(read.instruments[0].samples[1].values, next);

    std::vector<uint8_t> module;
    std::vector<std::string> losses;
    ASSERT_TRUE(XmImport(bytes.data(), bytes.size(), module, losses, error)) << error;
    EXPECT_TRUE(MxmValidate(module.data(), module.size()).valid);
    EXPECT_EQ(losses, std::vector<std::string>{"1 instrument: samples longer than 2097151 values cut to that length"});
}

INSTANTIATE_TEST_SUITE_P(Each, XmImportLongSample, testing::ValuesIn(LONG_SAMPLES),
                         [](const testing::TestParamInfo<LongSample>& info) { return info.param.name; });

}  // namespace
