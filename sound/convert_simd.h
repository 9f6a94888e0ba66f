// The output clamp's block loop for processors with vector units: eight values
// at a time, bit-exact with the plain loop. Sound thread, or any thread of a tool.
#pragma once
#include <cstdint>

// Clamps count rounded down to a multiple of 8 mix values into 16-bit samples
// and returns how many it did.
using SndClampBlocks = uint32_t (*)(const int32_t* mix, int16_t* out, uint32_t count);

// The block loop this build and processor can run, or null when the plain
// loop does all the work. Given by the folder of the build's processor (x86/),
// or by convert_plain_only.cpp where there is none.
SndClampBlocks SndSimdClampBlocks();

// For tests: the clamp uses the block loop (true, where it exists) or the
// plain loop alone (false), and returns whether the block loop is in use. It
// starts with it wherever it exists. Never while a conversion runs.
bool SndUseSimdConvert(bool on);
