// What an instrument recipe supplies: its envelopes and the code that draws its
// sample. The recipes themselves live with the song, in song/.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "tools/songbuild/layout.h"

struct SongEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;  // (ticks to the next point, value); empty: none
    uint8_t sustain = 255;
    uint8_t loopStart = 0;
    uint8_t loopEnd = 255;
};

struct SongRecipe {
    const char* name;
    SongEnvelope volume;
    SongEnvelope panning;
    // Fills values[0 .. sampleEnd) with the waveform, full scale being -1 .. 1.
    // The builder quantises it to 8 bits and adds the guard value.
    void (*render)(const SongInstrumentFrame& frame, std::vector<double>& values);
    bool dither;  // triangular dither of one step before rounding, for quiet tails
};

extern const SongRecipe SONG_RECIPES[SONG_INSTRUMENTS];
