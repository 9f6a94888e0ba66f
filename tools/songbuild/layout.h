// The fixed frame of the embedded song: header values, the order list, the
// instrument table and the pattern sizes that the program's data layout requires.
// The song's own content (waveforms, envelope values, notes) fills this frame.
#pragma once
#include <cstdint>

constexpr uint32_t SONG_MODULE_BYTES = 41244;
constexpr uint32_t SONG_ORDER_COUNT = 38;
constexpr uint32_t SONG_CHANNELS = 16;
constexpr uint32_t SONG_PATTERNS = 10;
constexpr uint32_t SONG_INSTRUMENTS = 11;
constexpr uint32_t SONG_ROWS = 64;
constexpr uint8_t SONG_SPEED = 3;
constexpr uint8_t SONG_BPM = 125;
constexpr uint16_t SONG_FLAGS = 5;  // linear frequencies, delta-coded samples
constexpr int32_t SONG_PERIOD_MIN = -18432;
constexpr int32_t SONG_PERIOD_MAX = 24576;
constexpr uint32_t SONG_SAMPLE_DATA_BYTES = 21280;
constexpr uint32_t SONG_INSTRUMENT_BYTES = 272;  // the record and its one sample header

extern const uint8_t SONG_ORDERS[SONG_ORDER_COUNT];
extern const uint32_t SONG_PATTERN_BYTES[SONG_PATTERNS];

// Notes, volume bytes, effects and instrument bytes that the patterns may use.
constexpr uint8_t SONG_NOTE_LOW = 49;
constexpr uint8_t SONG_NOTE_HIGH = 76;
constexpr uint8_t SONG_VOLUME_LOW = 0x10;
constexpr uint8_t SONG_VOLUME_HIGH = 0x4F;
constexpr uint8_t SONG_INSTRUMENT_ANY = 255;  // "the channel's current instrument"
constexpr uint32_t SONG_ANY_INSTRUMENT_CELLS = 2;
bool SongEffectAllowed(uint8_t code);

// The shape an envelope must have; its values and segment lengths are the recipe's.
struct SongEnvelopeShape {
    uint8_t points;   // 1: the instrument has no such envelope
    uint8_t sustain;  // 255: none
    uint8_t loopStart;
    uint8_t loopEnd;  // 255: no loop
};

struct SongInstrumentFrame {
    uint32_t storedValues;  // the sample's share of the sample data block
    uint32_t loopStart;
    uint32_t sampleEnd;
    uint8_t flags;
    int16_t relativePitch;
    uint16_t fadeoutSpeed;
    SongEnvelopeShape volume;
    SongEnvelopeShape panning;
    bool autoVibrato;  // type 0, sweep 0, depth 7, rate 29
};

constexpr uint8_t SONG_VIBRATO_TYPE = 0;
constexpr uint8_t SONG_VIBRATO_SWEEP = 0;
constexpr uint8_t SONG_VIBRATO_DEPTH = 7;
constexpr uint8_t SONG_VIBRATO_RATE = 29;

extern const SongInstrumentFrame SONG_FRAMES[SONG_INSTRUMENTS];
