// The XM song as the reader finds it, before conversion: every field as the
// file gives it, checked only for what the reader needs to find the next one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The versions read: 0x0104, and the older 0x0102 and 0x0103, which store
// the instruments with their sample headers before the patterns and all
// sample data after them (0x0102 also counts a pattern's rows in one byte).
constexpr uint32_t XM_VERSION = 0x0104;
constexpr uint32_t XM_VERSION_OLDEST = 0x0102;
constexpr uint32_t XM_VERSION_ONE_BYTE_ROWS = 0x0102;
// What XM allows and the reader keeps: 256 orders and patterns, 128
// instruments, 12 envelope points, notes 1..96 and 97 for key-off.
constexpr uint32_t XM_MAX_ORDERS = 256;
constexpr uint32_t XM_MAX_PATTERNS = 256;
constexpr uint32_t XM_MAX_INSTRUMENTS = 128;
constexpr uint32_t XM_ENVELOPE_POINTS = 12;
constexpr uint8_t XM_KEY_OFF = 97;
// Patterns stored without data are this many empty rows.
constexpr uint32_t XM_EMPTY_PATTERN_ROWS = 64;
// XM's longest pattern; the module's row numbers (the position's row, the
// pattern loop's start row) are 8 bits wide and hold rows 0..255 exactly.
constexpr uint32_t XM_MAX_ROWS = 256;
// The longest sample the module holds: the mixer's positions stay below 2^21
// values, and the guard value takes one. The reader decodes no more than this.
constexpr uint32_t XM_MAX_SAMPLE_VALUES = (1u << 21) - 1;

// Envelope flags.
constexpr uint8_t XM_ENVELOPE_ON = 0x01;
constexpr uint8_t XM_ENVELOPE_SUSTAIN = 0x02;
constexpr uint8_t XM_ENVELOPE_LOOP = 0x04;

// Sample type: loop kind in bits 0..1, 16-bit values in bit 4.
constexpr uint8_t XM_LOOP_MASK = 0x03;
constexpr uint8_t XM_LOOP_FORWARD = 0x01;
constexpr uint8_t XM_LOOP_PINGPONG = 0x02;
constexpr uint8_t XM_SAMPLE_16BIT = 0x10;

// One cell with anything in it; empty cells are not kept.
struct XmCell {
    uint16_t row;
    uint16_t channel;
    uint8_t note;
    uint8_t instrument;
    uint8_t volume;
    uint8_t effect;
    uint8_t param;
};

struct XmPattern {
    uint32_t rows = XM_EMPTY_PATTERN_ROWS;
    std::vector<XmCell> cells;  // by row, then channel
};

struct XmEnvelope {
    uint8_t count = 0;  // points in use
    uint8_t sustain = 0, loopStart = 0, loopEnd = 0;
    uint8_t flags = 0;
    uint16_t tick[XM_ENVELOPE_POINTS] = {};  // absolute tick of each point
    uint16_t value[XM_ENVELOPE_POINTS] = {};
};

struct XmSample {
    uint8_t type = 0;
    uint8_t volume = 0;
    int8_t finetune = 0;  // 1/128 semitone
    uint8_t panning = 128;
    int8_t relativeNote = 0;
    uint32_t loopStart = 0, loopLength = 0;  // in values
    uint32_t length = 0;                     // values in the file (up to its end, when it ends inside them)
    std::vector<int32_t> values;             // the first XM_MAX_SAMPLE_VALUES of them, delta coding or packing undone
};

struct XmInstrument {
    uint8_t noteSample[96] = {};
    XmEnvelope volume, panning;
    uint8_t vibratoType = 0, vibratoSweep = 0, vibratoDepth = 0, vibratoRate = 0;
    uint16_t fadeout = 0;
    std::vector<XmSample> samples;
};

struct XmSong {
    uint16_t songLength = 0;
    uint16_t restart = 0;
    uint16_t channels = 0;
    uint16_t flags = 0;  // bit 0: linear frequencies
    uint16_t speed = 0;
    uint16_t bpm = 0;
    uint8_t orders[XM_MAX_ORDERS] = {};
    uint32_t patternCount = 0;     // as the file says; at most XM_MAX_PATTERNS are kept
    uint32_t instrumentCount = 0;  // as the file says; at most XM_MAX_INSTRUMENTS are kept
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    // Where the file ends early, what it lacks is empty, and counted here:
    // kept patterns missing or ending before their last row (a missing one is
    // not in `patterns`), kept instruments missing or cut in their headers
    // (empty), and samples whose data is missing or cut (the values there).
    uint32_t patternsCut = 0;
    uint32_t instrumentsCut = 0;
    uint32_t samplesCut = 0;
};

// Reads and checks the file. False with one line in `error` naming the
// structure and what is wrong with it.
bool XmReadSong(const uint8_t* data, size_t size, XmSong& song, std::string& error);
