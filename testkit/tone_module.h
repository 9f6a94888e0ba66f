// A one-channel module that plays a loud looped square wave from its first row,
// written in memory for the sound-output tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "player/format.h"

inline void Put32(std::vector<uint8_t>& m, size_t at, uint32_t v) { std::memcpy(&m[at], &v, 4); }
inline void Put16(std::vector<uint8_t>& m, size_t at, uint16_t v) { std::memcpy(&m[at], &v, 2); }

inline std::vector<uint8_t> ToneModule(uint32_t orderCount)
{
    constexpr size_t HEADER = 0x2750, INSTRUMENT = HEADER, PATTERN = INSTRUMENT + 272;
    constexpr uint32_t ROWS = 64, HALF = 16;
    std::vector<uint8_t> m(PATTERN + 4 + 4 + ROWS - 1 + 2 * HALF + 1, 0);
    const size_t samples = PATTERN + 4 + 4 + ROWS - 1;
    std::memcpy(&m[0], "MXM", 4);
    Put32(m, 0x04, orderCount);
    Put32(m, 0x0C, 1);  // channels
    Put32(m, 0x10, 1);  // patterns
    Put32(m, 0x14, 1);  // instruments
    m[0x18] = 3;        // speed
    m[0x19] = 125;      // bpm
    Put16(m, 0x1A, 1);  // linear frequencies
    Put32(m, 0x1C, static_cast<uint32_t>(samples));
    Put32(m, 0x20, 2 * HALF + 1);
    Put32(m, 0x28, static_cast<uint32_t>(-18432));
    Put32(m, 0x2C, 24576);
    std::memset(&m[0x30], 128, 32);
    Put32(m, 0x150, INSTRUMENT);
    Put32(m, 0x350, PATTERN);
    Put32(m, 0x750, static_cast<uint32_t>(samples));

    Put32(m, INSTRUMENT, 1);              // one sample, used by every note
    m[INSTRUMENT + 0x6B] = 255;           // no volume sustain
    m[INSTRUMENT + 0x6D] = 255;           // no volume loop
    Put16(m, INSTRUMENT + 0x6E, 1);       // single volume point: 64
    Put16(m, INSTRUMENT + 0x70, 64);
    m[INSTRUMENT + 0x9F] = 255;
    m[INSTRUMENT + 0xA1] = 255;
    Put16(m, INSTRUMENT + 0xA2, 1);       // single panning point: centre
    Put16(m, INSTRUMENT + 0xA4, 32);
    const size_t s = INSTRUMENT + 0x100;  // the sample header
    Put32(m, s + 0, 0);                   // loop start
    Put32(m, s + 4, 2 * HALF);            // loop end
    m[s + 8] = 0x08;                      // forward loop, 8-bit
    m[s + 9] = 64;
    m[s + 10] = 128;

    Put32(m, PATTERN, ROWS);
    m[PATTERN + 4] = CELL_NOTE;  // channel 0: note and instrument
    m[PATTERN + 5] = 49;
    m[PATTERN + 6] = 1;     // then the row's end byte and 63 empty rows, all zero
    for (uint32_t i = 0; i < HALF; ++i) {
        m[samples + i] = 127;
        m[samples + HALF + i] = static_cast<uint8_t>(-128);
    }
    m[samples + 2 * HALF] = 127;  // guard: the loop start's value
    return m;
}
