// The reference render of an XM file by an established XM player (libxmp, a
// test dependency only), which the corpus comparison holds our render against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t XM_REFERENCE_RATE = 44100;

// The song's length in frames at 44100 Hz as the player reckons it: the time
// until the order list ends or jumps back to a position already played.
bool XmReferenceLength(const uint8_t* xm, size_t size, uint32_t& frames, std::string& error);

// Renders the first `frames` frames of the song as 16-bit stereo at 44100 Hz,
// left then right, with the player's defaults (linear interpolation). The song
// plays on past its end as it loops, as ours does.
bool XmReferenceRender(const uint8_t* xm, size_t size, uint32_t frames, std::vector<int16_t>& pcm,
                       std::string& error);
