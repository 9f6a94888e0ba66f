// The module a tool plays: the embedded song, or a file read, validated and
// loaded the same way by every tool; an XM file is imported on the way. Main
// thread.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "player/format.h"
#include "player/player.h"

// The largest module the format can describe: 833 223 655 234 bytes, about
// 776 GiB. Every structure lies at a 32-bit offset from the module's start
// and the validator asks nothing of the bytes after the last one, so no byte
// beyond the furthest end a structure can have is ever read or checked. The
// ends, with every count at its 32-bit or validated maximum:
//   - the sample data: a 32-bit offset, 2^32 - 1 8-bit values and 2^32 - 1
//     16-bit values;
//   - an instrument: a 32-bit offset, its 256-byte record and 2^32 - 1 sample
//     headers of 16 bytes (sampleCount is 32 bits);
//   - a pattern: a 32-bit offset, its 4-byte row count and 2^32 - 1 rows, each
//     at most an entry of 6 bytes for each of the 32 channels and the row's
//     end byte.
// The pattern's end is the furthest: a larger file is refused unread, since
// what it holds past this is no part of any module.
constexpr uint64_t MXM_OFFSET_MAX = UINT32_MAX;
constexpr uint64_t MXM_SAMPLE_DATA_END_MAX = MXM_OFFSET_MAX + uint64_t{UINT32_MAX} + 2 * uint64_t{UINT32_MAX};
constexpr uint64_t MXM_INSTRUMENT_END_MAX =
    MXM_OFFSET_MAX + sizeof(MxmInstrument) + sizeof(MxmSample) * uint64_t{UINT32_MAX};
constexpr uint64_t MXM_PATTERN_END_MAX =
    MXM_OFFSET_MAX + 4 + uint64_t{UINT32_MAX} * (MXM_MAX_CHANNELS * MxmEntrySize(CELL_CONTENT) + 1);
constexpr uint64_t TOOL_MODULE_MAX_BYTES =
    std::max({uint64_t{sizeof(MxmHeader)}, MXM_SAMPLE_DATA_END_MAX, MXM_INSTRUMENT_END_MAX, MXM_PATTERN_END_MAX});
static_assert(TOOL_MODULE_MAX_BYTES == MXM_PATTERN_END_MAX && TOOL_MODULE_MAX_BYTES == 833223655234ull);

// Reads the file at `path` whole into `bytes`: a regular file of at most
// TOOL_MODULE_MAX_BYTES. False with one line, "cannot read PATH: reason";
// never throws.
bool ToolReadModuleFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Loads the module at `path` into `state`, or the embedded song when `path` is
// empty. The file is read by ToolReadModuleFile into `bytes`, which must
// outlive the player (it plays the module in place), and validated before it
// loads. An XM file is converted first, and `bytes` then holds the module; what
// the conversion loses goes to stderr, one line each, after the program's
// name. False with a one-line message naming the file and the fault; never
// throws.
bool ToolLoadModule(const std::string& path, std::vector<uint8_t>& bytes, PlayerState& state, std::string& error);
