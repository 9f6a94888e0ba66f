// The song's pattern notation: one text file per pattern, one line per row, a
// cell per channel written as in a tracker ("C-5 01 40 EA2"), and its packing
// into the module's row encoding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/songbuild/layout.h"

constexpr uint8_t SONG_KEY_OFF = 97;
constexpr int16_t SONG_NO_EFFECT = -1;

struct SongCell {
    uint8_t note = 0;  // 0 none, 1..96, 97 key off
    uint8_t instrument = 0;
    uint8_t volume = 0;  // volume-column byte, 0 none
    int16_t effect = SONG_NO_EFFECT;
    uint8_t param = 0;
};

struct SongPattern {
    SongCell cells[SONG_ROWS][SONG_CHANNELS];
};

// Reads one pattern. Lines starting with '#' and blank lines are comments; every
// other line is "RR|cell|cell|..." with the 64 rows in order and 16 cells each.
// error names the line and the field on failure.
bool SongParsePattern(const std::string& text, SongPattern& pattern, std::string& error);

// Checks the cells against what the song may use (notes, volume bytes, effects,
// instruments); error names row, channel and value.
bool SongCheckPattern(const SongPattern& pattern, std::string& error);

// The packed pattern: the u32 row count, then per row the entries of the
// non-empty cells in channel order and a terminating zero byte.
std::vector<uint8_t> SongPackPattern(const SongPattern& pattern);

// "C-5", "C#5", ...; note 49 is C-4.
std::string SongNoteName(uint8_t note);
