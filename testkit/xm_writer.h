// A small XM file writer for the import tests: a song described as plain
// records is written out as the tracker stores it, in the layout of version
// 0x0104 or of the older 0x0102 and 0x0103.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One pattern cell; effect and param as the tracker numbers them (0..35, E
// commands as effect 14 with the command in the high nibble).
struct XmWriterCell {
    uint32_t row;
    uint8_t channel;
    uint8_t note = 0;  // 1..96, 97 key off
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
};

struct XmWriterPattern {
    uint16_t rows = 64;
    std::vector<XmWriterCell> cells;
    bool noData = false;  // stored with no packed data, as trackers store empty patterns
};

constexpr uint8_t XM_WRITER_NO_LOOP = 0, XM_WRITER_FORWARD = 1, XM_WRITER_PINGPONG = 2;

// Positions and lengths in sample values; the file counts them in bytes.
struct XmWriterSample {
    std::vector<int32_t> values;
    bool is16 = false;
    uint8_t loop = XM_WRITER_NO_LOOP;
    uint32_t loopStart = 0, loopLength = 0;
    uint8_t volume = 64;
    int8_t finetune = 0;  // 1/128 semitone
    uint8_t panning = 128;
    int8_t relativeNote = 0;
    // When set, the stored data as it is, marked as 4-bit ADPCM (the table of
    // 16 deltas, then the nibbles); the header gives values.size() as the length.
    std::vector<uint8_t> adpcm = {};
};

// Points as (tick since the note, value 0..64).
struct XmWriterEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;
    bool on = false, sustainOn = false, loopOn = false;
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
};

struct XmWriterInstrument {
    std::vector<XmWriterSample> samples;
    std::array<uint8_t, 96> noteSample{};  // every note plays sample 0 unless set
    XmWriterEnvelope volEnv, panEnv;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
};

struct XmWriterSong {
    std::string name = "import test";
    // 0x0104; 0x0102 and 0x0103 put the instruments and their sample headers
    // before the patterns and all sample data after them, and 0x0102 stores
    // a pattern's row count less one in a byte.
    uint16_t version = 0x0104;
    uint16_t channels = 2;
    std::vector<uint8_t> orders = {0};
    uint16_t restart = 0;
    bool linear = true;
    uint16_t speed = 6, bpm = 125;
    std::vector<XmWriterPattern> patterns = {XmWriterPattern{}};
    std::vector<XmWriterInstrument> instruments;
};

// Where the parts were written, as offsets into the file: for cutting it short.
struct XmWriterLayout {
    std::vector<size_t> patternData;  // each pattern's packed data
    std::vector<size_t> instruments;  // each instrument's header
    std::vector<size_t> sampleData;   // each sample's data, instrument by instrument
};

// The file's bytes. A cell with all five fields is stored whole, every other
// cell in the packed form, so both forms appear in one pattern; sample data
// is delta-coded unless given packed.
std::vector<uint8_t> XmWriteSong(const XmWriterSong& song, XmWriterLayout* layout = nullptr);
